// The XML form of a property-list node: the reader and the writer. The writer
// gives one element per line, indented by tabs, a container's start tag on a
// line of its own and its end tag on another. The reader takes that layout and
// any other layout of the same elements (the platform's converter writes its
// own), with comments, processing instructions, attributes, character-data
// sections and character references; it refuses what it does not understand.
#include <QIODevice>
#include <QTextStream>

#include "model/misc.h"
#include "platform/clipboard.h"
#include "platform/coop.h"
#include "plist/plist.h"
#include "plist/plist_dict.h"

namespace {
bool isSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

bool isBlank(const QString& text) {
    for (const QChar c : text)
        if (!isSpace(c)) return false;
    return true;
}

// The text of a data element without the indentation of its lines and the
// carriage returns of CR LF line ends, the lines joined without separator.
QString dataText(const QString& text) {
    QString joined;
    joined.reserve(text.size());
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        qsizetype start = 0;
        while (start < line.size() && line.at(start).unicode() <= 32)
            ++start;
        line = line.mid(start);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        joined += line;
    }
    return joined;
}

// The characters of a property list's body, fetched line by line from the
// stream as they are needed, so that nothing after the line that ends the
// body is read. Each line is given back with its line feed.
class BodyScanner {
public:
    explicit BodyScanner(plistLineReader& stream) : m_stream(stream) {}

    int lineNumber() const { return m_stream.lineNumber(); }

    // Whether a character is left; fetches the next line when the current one
    // is used up.
    bool more() {
        while (m_pos >= m_line.size()) {
            if (m_stream.atEnd()) return false;
            m_line = m_stream.readLine();
            m_line += QLatin1Char('\n');
            m_pos = 0;
            coopYield();
        }
        return true;
    }

    QChar peek() const { return m_line.at(m_pos); }
    QChar take() { return m_line.at(m_pos++); }

    // Markup such as "<!--" is never split by a line end, so the current line
    // holds all of it.
    bool startsWith(QLatin1String text) const {
        return QStringView(m_line).mid(m_pos).startsWith(text);
    }
    void skip(qsizetype count) { m_pos += count; }

    // Moves past the terminator, adding the text before it to collected when
    // given; false when the stream ends first.
    bool passTerminator(QLatin1String terminator, QString* collected) {
        while (more()) {
            const qsizetype found = m_line.indexOf(terminator, m_pos);
            const qsizetype end = found < 0 ? m_line.size() : found;
            if (collected) collected->append(QStringView(m_line).mid(m_pos, end - m_pos));
            if (found >= 0) {
                m_pos = found + terminator.size();
                return true;
            }
            m_pos = m_line.size();
        }
        return false;
    }

    // Adds the characters up to the next "<" (or the end of the stream) to text.
    void takeText(QString& text) {
        while (more()) {
            const qsizetype found = m_line.indexOf(QLatin1Char('<'), m_pos);
            const qsizetype end = found < 0 ? m_line.size() : found;
            text.append(QStringView(m_line).mid(m_pos, end - m_pos));
            m_pos = end;
            if (found >= 0) return;
        }
    }

private:
    plistLineReader& m_stream;
    QString m_line;
    qsizetype m_pos = 0;
};

// One piece of the body between texts: a tag, or markup that stands for no
// element.
struct Markup {
    enum Kind { StartTag, EndTag, Comment, CharacterData, Unknown, Unfinished } kind = Unknown;
    QString name;
    bool selfClosing = false;
    // The text of a character-data section.
    QString text;
};

// Reads the markup that begins at a "<": a start tag (its attributes passed
// over), an end tag, a comment or processing instruction, or a character-data
// section.
Markup readMarkup(BodyScanner& in) {
    Markup markup;
    if (in.startsWith(QLatin1String("<!--"))) {
        in.skip(4);
        markup.kind =
            in.passTerminator(QLatin1String("-->"), nullptr) ? Markup::Comment : Markup::Unfinished;
        return markup;
    }
    if (in.startsWith(QLatin1String("<?"))) {
        in.skip(2);
        markup.kind =
            in.passTerminator(QLatin1String("?>"), nullptr) ? Markup::Comment : Markup::Unfinished;
        return markup;
    }
    if (in.startsWith(QLatin1String("<![CDATA["))) {
        in.skip(9);
        markup.kind = in.passTerminator(QLatin1String("]]>"), &markup.text) ? Markup::CharacterData
                                                                            : Markup::Unfinished;
        return markup;
    }
    in.skip(1);
    const bool endTag = in.more() && in.peek() == QLatin1Char('/');
    if (endTag) in.skip(1);
    while (in.more()) {
        const QChar c = in.peek();
        if (isSpace(c) || c == QLatin1Char('>') || c == QLatin1Char('/') || c == QLatin1Char('<'))
            break;
        markup.name += in.take();
    }
    if (markup.name.isEmpty() || markup.name.startsWith(QLatin1Char('!'))) return markup;
    // The rest of the tag: attributes, whose quoted values may hold ">".
    QChar quote;
    bool slash = false;
    while (in.more()) {
        const QChar c = in.take();
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('>')) {
            markup.kind = endTag ? Markup::EndTag : Markup::StartTag;
            markup.selfClosing = slash;
            return markup;
        }
        if (c == QLatin1Char('<') || (endTag && !isSpace(c))) return markup;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) quote = c;
        if (!isSpace(c)) slash = c == QLatin1Char('/');
    }
    markup.kind = Markup::Unfinished;
    return markup;
}

// The text of a scalar element up to its end tag: references decoded,
// character-data sections as written, comments left out. Answers what went
// wrong, or the empty text.
QString readElementText(BodyScanner& in, const QString& elementName, QString& text) {
    for (;;) {
        QString plain;
        in.takeText(plain);
        text += plistDict::CodeToBrackets(plain);
        if (!in.more())
            return QStringLiteral("the file ends inside <") + elementName + QLatin1Char('>');
        const Markup markup = readMarkup(in);
        switch (markup.kind) {
        case Markup::Comment:
            break;
        case Markup::CharacterData:
            text += markup.text;
            break;
        case Markup::EndTag:
            if (misc::sameText(markup.name, elementName)) return QString();
            return QStringLiteral("</") + markup.name + QStringLiteral("> inside <") + elementName +
                   QLatin1Char('>');
        case Markup::StartTag:
            return QLatin1Char('<') + markup.name + QStringLiteral("> inside <") + elementName +
                   QLatin1Char('>');
        case Markup::Unknown:
            return QStringLiteral("unknown markup inside <") + elementName + QLatin1Char('>');
        case Markup::Unfinished:
            return QStringLiteral("the file ends inside <") + elementName + QLatin1Char('>');
        }
    }
}

// What the reader answers for a body it cannot read: the reason and the line
// where it stopped.
QString notAPlist(const BodyScanner& in, const QString& reason) {
    return QStringLiteral("Not a plist file: ") + reason + QStringLiteral(" (line ") +
           QString::number(in.lineNumber()) + QLatin1Char(')');
}

QString containerElement(bool isArray) {
    return isArray ? QStringLiteral("array") : QStringLiteral("dict");
}

// Reads up to the next start tag inside a container, or its end tag, passing
// over blanks, comments and blank character data. Answers what went wrong, or
// the empty text with the tag in markup.
QString readToEntryOrEnd(BodyScanner& in, bool inArray, Markup& markup) {
    for (;;) {
        QString between;
        in.takeText(between);
        if (!isBlank(between)) return QStringLiteral("text outside a value");
        if (!in.more())
            return QStringLiteral("the file ends before the end of the ") +
                   containerElement(inArray);
        markup = readMarkup(in);
        switch (markup.kind) {
        case Markup::Comment:
            continue;
        case Markup::CharacterData:
            if (isBlank(markup.text)) continue;
            return QStringLiteral("text outside a value");
        case Markup::Unknown:
            return QStringLiteral("markup that is not a property-list element");
        case Markup::Unfinished:
            return QStringLiteral("the file ends inside markup");
        case Markup::EndTag: {
            const QString ownEnd = containerElement(inArray);
            if (!misc::sameText(markup.name, ownEnd))
                return QStringLiteral("</") + markup.name + QStringLiteral("> where </") + ownEnd +
                       QStringLiteral("> was expected");
            return QString();
        }
        case Markup::StartTag:
            return QString();
        }
    }
}

// The text of the element that the start tag begins, which is empty for an
// element closed in its tag. Answers what went wrong, or the empty text.
QString readContent(BodyScanner& in, const Markup& start, QString& text) {
    return start.selfClosing ? QString() : readElementText(in, start.name, text);
}

// A scalar as it is stored: its type and its text.
struct Scalar {
    QString type;
    QString text;
};

// Reads the scalar element that the start tag begins: a boolean takes its
// type from its tag and holds no text, data loses the layout of its lines.
// Answers what went wrong, or the empty text.
QString readScalar(BodyScanner& in, const Markup& start, Scalar& scalar) {
    const QString& tag = start.name;
    QString text;
    if (const QString wrong = readContent(in, start, text); !wrong.isEmpty()) return wrong;
    if (misc::sameText(tag, QStringLiteral("true")) ||
        misc::sameText(tag, QStringLiteral("false"))) {
        if (!isBlank(text)) return QStringLiteral("text inside <") + tag + QLatin1Char('>');
        scalar = {QStringLiteral("boolean"), misc::sameText(tag, QStringLiteral("true"))
                                                 ? QStringLiteral("true")
                                                 : QStringLiteral("false")};
    } else {
        scalar = {tag, misc::sameText(tag, QStringLiteral("data")) ? dataText(text) : text};
    }
    return QString();
}
} // namespace

bool plistLineReader::atEnd() const {
    return m_start >= m_buffer.size() && (!m_device || m_failed || m_device->atEnd());
}

QString plistLineReader::readLine() {
    constexpr qint64 kBlock = 64 * 1024;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n', m_start);
        if (end >= 0) {
            const QString line = QString::fromUtf8(m_buffer.constData() + m_start, end - m_start);
            m_start = end + 1;
            ++m_lineNumber;
            return line;
        }
        QByteArray block;
        if (m_device && !m_failed && !m_device->atEnd()) {
            block = m_device->read(kBlock);
            m_failed = block.isEmpty();
        }
        if (block.isEmpty()) {
            // The last line, without a line feed.
            const QString line =
                QString::fromUtf8(m_buffer.constData() + m_start, m_buffer.size() - m_start);
            m_buffer.clear();
            m_start = 0;
            ++m_lineNumber;
            return line;
        }
        m_buffer.remove(0, m_start);
        m_start = 0;
        m_buffer += block;
    }
}

// --- Reader

void plistDict::Load(plistLineReader* stream, const QString& nodeName, bool nodeIsArray,
                     plistDict* parentNode, plist* document, bool read) {
    values.clear();
    types.clear();
    name = nodeName;
    parent = parentNode;
    rootClass = document;
    indexOf = -1;
    isArray = nodeIsArray;
    if (!read || !stream) return;
    const QString failure = readTree(*stream);
    if (!failure.isEmpty()) SetError(true, failure);
}

void plistDict::storeReadScalar(const QString& key, const QString& type, const QString& text) {
    // A second entry under one key replaces the first.
    if (!children.isEmpty()) removeChildNode(key);
    types.set(key, type);
    values.set(key, text);
}

std::shared_ptr<plistDict> plistDict::storeReadContainer(const QString& key, bool childIsArray) {
    removeChildNode(key);
    values.remove(key);
    types.set(key, childIsArray ? QStringLiteral("array") : QStringLiteral("dict"));
    auto node = std::make_shared<plistDict>();
    node->Load(nullptr, key, childIsArray, this, rootClass, false);
    children.set(key, node);
    return node;
}

QString plistDict::readTree(plistLineReader& stream) {
    BodyScanner in(stream);
    // The containers open, this node first, each with the key of its next
    // entry: a list rather than nested calls, so that no file can exhaust the
    // stack, and bounded, so that no file can exhaust the memory either.
    struct Open {
        plistDict* node;
        QString key;
    };
    QList<Open> open{{this, QString()}};

    for (;;) {
        Open& current = open.last();
        plistDict& node = *current.node;
        Markup markup;
        if (const QString wrong = readToEntryOrEnd(in, node.isArray, markup); !wrong.isEmpty())
            return notAPlist(in, wrong);
        if (markup.kind == Markup::EndTag) {
            open.removeLast();
            if (open.isEmpty()) return QString();
            continue;
        }

        const QString& tag = markup.name;
        if (misc::sameText(tag, QStringLiteral("key"))) {
            QString key;
            if (const QString wrong = readContent(in, markup, key); !wrong.isEmpty())
                return notAPlist(in, wrong);
            // The elements of an array are numbered, whatever keys they carry.
            if (!node.isArray) current.key = key;
            continue;
        }
        if (node.isArray) current.key = QString::number(++node.indexOf);
        const QString& key = current.key;

        if (isContainerType(tag)) {
            const std::shared_ptr<plistDict> child =
                node.storeReadContainer(key, misc::sameText(tag, QStringLiteral("array")));
            if (markup.selfClosing) continue;
            if (open.size() >= kMaxReadDepth)
                return notAPlist(in, QStringLiteral("containers nested deeper than ") +
                                         QString::number(kMaxReadDepth) +
                                         QStringLiteral(" levels"));
            open.append({child.get(), QString()});
            continue;
        }

        Scalar scalar;
        if (const QString wrong = readScalar(in, markup, scalar); !wrong.isEmpty())
            return notAPlist(in, wrong);
        node.storeReadScalar(key, scalar.type, scalar.text);
        coopYield();
    }
}

// --- Writer and dumps

void plistDict::writeLines(const std::function<void(const QString&)>& line, int32_t depth,
                           bool marks) const {
    // The nodes being written, innermost last, each with its next entry and the
    // line that closes it: a list rather than nested calls, so that a deep tree
    // cannot exhaust the stack.
    struct Open {
        const plistDict* node;
        int position;
        int32_t depth;
        QString indent;
        QString closingLine;
    };
    const auto indentOf = [](int32_t level) {
        return QString(level > 0 ? level : 0, QLatin1Char('\t'));
    };
    QList<Open> open{{this, 0, depth, indentOf(depth), QString()}};
    while (!open.isEmpty()) {
        Open& current = open.last();
        const plistDict& node = *current.node;
        if (current.position >= node.count()) {
            const QString closingLine = current.closingLine;
            open.removeLast();
            if (!closingLine.isEmpty()) line(closingLine);
            continue;
        }
        const int i = current.position++;
        const QString indent = current.indent;
        const QString key = node.types.keyAt(i);
        const QString type = node.types.valueAt(i);
        const bool container = isContainerType(type);
        const QString text = container ? QString() : BracketsToCode(node.values.value(key));
        if (!node.isArray) {
            line(indent + QStringLiteral("<key>") + BracketsToCode(key) + QStringLiteral("</key>"));
            if (marks)
                line(indent + (node.searched.contains(key) ? QStringLiteral("<search/>")
                                                           : QStringLiteral("<nosearch/>")));
        }
        if (misc::sameText(type, QStringLiteral("data"))) {
            line(indent + QStringLiteral("<data>"));
            line(indent + text);
            line(indent + QStringLiteral("</data>"));
        } else if (container) {
            const QString element = misc::sameText(type, QStringLiteral("array"))
                                        ? QStringLiteral("array")
                                        : QStringLiteral("dict");
            if (const std::shared_ptr<plistDict> child = node.children.value(key)) {
                if (child->count() == 0) {
                    line(indent + QLatin1Char('<') + element + QStringLiteral("/>"));
                } else {
                    line(indent + QLatin1Char('<') + element + QLatin1Char('>'));
                    const int32_t childDepth = current.depth + 1;
                    open.append({child.get(), 0, childDepth, indentOf(childDepth),
                                 indent + QStringLiteral("</") + element + QLatin1Char('>')});
                }
            }
        } else if (misc::sameText(type, QStringLiteral("boolean"))) {
            line(indent + (misc::sameText(text, QStringLiteral("true"))
                               ? QStringLiteral("<true/>")
                               : QStringLiteral("<false/>")));
        } else {
            line(indent + QLatin1Char('<') + type + QLatin1Char('>') + text + QStringLiteral("</") +
                 type + QLatin1Char('>'));
        }
        coopYield();
    }
}

void plistDict::Write(QTextStream& stream, int32_t depth) const {
    writeLines([&stream](const QString& text) { stream << text << '\n'; }, depth, false);
}

QString plistDict::dumpText(int32_t depth) const {
    QString text;
    writeLines([&text](const QString& line) { text += line + QLatin1Char('\r'); }, depth, true);
    return text;
}

void plistDict::Dump(int32_t depth) const {
    clipboard::setText(clipboard::text() + dumpText(depth));
}
