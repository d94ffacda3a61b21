// The XML form of a property-list node: the line reader and the writer. Both
// work line by line in the layout the writer gives (and the platform's
// converter writes): one element per line, indented by tabs, a container's
// start tag last on its line and its end tag on a line of its own.
#include <QIODevice>
#include <QTextStream>

#include "platform/clipboard.h"
#include "platform/coop.h"
#include "plist/plist.h"
#include "plist/plist_dict.h"

namespace {
bool sameText(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// Without the leading tabs, spaces and other control characters (the
// indentation) and the carriage return of a CR LF line end.
QString withoutIndentation(const QString& line) {
    qsizetype start = 0;
    while (start < line.size() && line.at(start).unicode() <= 32) ++start;
    QString stripped = line.mid(start);
    if (stripped.endsWith(QLatin1Char('\r'))) stripped.chop(1);
    return stripped;
}

// The line cut between a ">" and a directly following "<", unless that "<"
// begins an end tag: "<key>A</key><string>B</string>" gives two fields.
QStringList fieldsOf(const QString& line) {
    QStringList fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('>') && line.at(i + 1) == QLatin1Char('<') &&
            !(i + 2 < line.size() && line.at(i + 2) == QLatin1Char('/'))) {
            fields.append(line.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    fields.append(line.mid(start));
    return fields;
}
} // namespace

bool plistLineReader::atEnd() const { return !m_device || m_device->atEnd(); }

QString plistLineReader::readLine() {
    if (!m_device) return QString();
    QByteArray line = m_device->readLine();
    if (line.endsWith('\n')) line.chop(1);
    return QString::fromUtf8(line);
}

// --- Reader

void plistDict::Load(plistLineReader* stream, const QString& nodeName, bool nodeIsArray, plistDict* parentNode,
                     plist* document, bool read) {
    values.clear();
    types.clear();
    name = nodeName;
    parent = parentNode;
    rootClass = document;
    indexOf = -1;
    isArray = nodeIsArray;
    if (read && stream) readEntries(*stream);
}

void plistDict::storeReadScalar(const QString& key, const QString& type, const QString& text) {
    removeChildNode(key);
    types.set(key, type);
    values.set(key, text);
}

void plistDict::storeReadContainer(const QString& key, const std::shared_ptr<plistDict>& node) {
    // A second container under one key replaces the first.
    removeChildNode(key);
    values.remove(key);
    types.set(key, node->isArray ? QStringLiteral("array") : QStringLiteral("dict"));
    childrenNames.append(key);
    children.append(node);
}

void plistDict::readEntries(plistLineReader& stream) {
    const QString endTag = isArray ? QStringLiteral("</array>") : QStringLiteral("</dict>");
    QString currentKey;
    QString currentType;
    QString gathered;
    bool gathering = false;
    QString lastField;

    // An array's elements are numbered by the elements found.
    const auto nextElement = [&] {
        if (isArray) currentKey = QString::number(++indexOf);
    };
    const auto storeGathered = [&] {
        gathering = false;
        values.set(currentKey, CodeToBrackets(gathered));
        gathered.clear();
    };
    const auto gatheringText = [&] { return gathering && !sameText(currentType, QStringLiteral("data")); };

    while (!stream.atEnd() && !sameText(lastField, endTag)) {
        const QString raw = stream.readLine();
        // The lines of a text keep what they hold; everything else loses its
        // indentation, whether tabs or spaces.
        const QString line = gatheringText() ? raw : withoutIndentation(raw);
        // A text that begins on a CR LF line keeps that line end whole.
        const bool endsInCarriageReturn = !gatheringText() && raw.endsWith(QLatin1Char('\r'));
        const QStringList fields = fieldsOf(line);
        for (qsizetype f = 0; f < fields.size(); ++f) {
            QString field = fields.at(f);
            lastField = field;
            coopYield();
            if (field.startsWith(QLatin1String("<key>"), Qt::CaseInsensitive) ||
                sameText(field, QStringLiteral("<key/>"))) {
                QString key = field.startsWith(QLatin1String("<key/"), Qt::CaseInsensitive) ? QString() : field.mid(5);
                if (key.endsWith(QLatin1String("</key>"), Qt::CaseInsensitive)) key.chop(6);
                if (!isArray) currentKey = CodeToBrackets(key);
                continue;
            }
            if (sameText(field, endTag)) continue;
            const QString closing = QStringLiteral("</") + currentType + QLatin1Char('>');
            if (gathering && !sameText(field, closing)) {
                const qsizetype end = field.indexOf(closing, 0, Qt::CaseInsensitive);
                const bool ends = end >= 0;
                if (ends) field.truncate(end);
                gathered += field;
                if (!ends && gatheringText()) gathered += QLatin1Char('\n');
                if (ends) storeGathered();
                continue;
            }
            const qsizetype p = field.indexOf(QLatin1Char('>'));
            if (p < 0) continue;
            QString tag = field.left(p);
            if (tag.startsWith(QLatin1Char('<'))) tag.remove(0, 1);
            if (sameText(tag, QStringLiteral("false/")) || sameText(tag, QStringLiteral("true/"))) {
                nextElement();
                currentType = QStringLiteral("boolean");
                storeReadScalar(currentKey, currentType, tag.startsWith(QLatin1Char('t'), Qt::CaseInsensitive)
                                                             ? QStringLiteral("true")
                                                             : QStringLiteral("false"));
                continue;
            }
            if (tag.startsWith(QLatin1Char('/'))) {
                // An end tag standing alone ends a text running over lines;
                // any other stray end tag is passed over.
                if (gathering && sameText(tag.mid(1), currentType)) storeGathered();
                continue;
            }
            bool selfClosing = tag.endsWith(QLatin1Char('/'));
            if (selfClosing) tag.chop(1);
            nextElement();
            currentType = tag;
            const QString rest = field.mid(p + 1);
            const QString ownEnd = QStringLiteral("</") + currentType;
            const qsizetype end = rest.indexOf(ownEnd, 0, Qt::CaseInsensitive);
            if (isContainerType(currentType)) {
                auto node = std::make_shared<plistDict>();
                const bool childIsArray = sameText(currentType, QStringLiteral("array"));
                node->isArray = childIsArray;
                storeReadContainer(currentKey, node);
                // "<dict></dict>" in one field is an empty container too.
                node->Load(&stream, currentKey, childIsArray, this, rootClass, !selfClosing && end != 0);
                continue;
            }
            if (selfClosing) {
                storeReadScalar(currentKey, currentType, QString());
            } else if (end >= 0) {
                storeReadScalar(currentKey, currentType, CodeToBrackets(rest.left(end)));
            } else {
                // The element's text goes on on the following lines; until its
                // end tag is read the key holds the empty text.
                storeReadScalar(currentKey, currentType, QString());
                gathering = true;
                gathered = rest;
                if (gatheringText()) {
                    if (endsInCarriageReturn && f == fields.size() - 1) gathered += QLatin1Char('\r');
                    gathered += QLatin1Char('\n');
                }
            }
        }
        coopYield();
    }
}

// --- Writer and dumps

void plistDict::writeLines(const std::function<void(const QString&)>& line, int32_t depth, bool marks) const {
    const QString indent(depth > 0 ? depth : 0, QLatin1Char('\t'));
    for (int i = 0; i < count(); ++i) {
        const QString key = types.keyAt(i);
        const QString type = types.valueAt(i);
        const bool container = isContainerType(type);
        const QString text = container ? QString() : BracketsToCode(values.value(key));
        if (!isArray) {
            line(indent + QStringLiteral("<key>") + BracketsToCode(key) + QStringLiteral("</key>"));
            if (marks)
                line(indent + (searched.contains(key) ? QStringLiteral("<search/>") : QStringLiteral("<nosearch/>")));
        }
        if (sameText(type, QStringLiteral("data"))) {
            line(indent + QStringLiteral("<data>"));
            line(indent + text);
            line(indent + QStringLiteral("</data>"));
        } else if (container) {
            const QString element = sameText(type, QStringLiteral("array")) ? QStringLiteral("array")
                                                                            : QStringLiteral("dict");
            for (qsizetype c = 0; c < children.size(); ++c) {
                if (!sameText(childrenNames.at(c), key)) continue;
                const plistDict& node = *children.at(c);
                if (node.count() == 0) {
                    line(indent + QLatin1Char('<') + element + QStringLiteral("/>"));
                } else {
                    line(indent + QLatin1Char('<') + element + QLatin1Char('>'));
                    node.writeLines(line, depth + 1, marks);
                    line(indent + QStringLiteral("</") + element + QLatin1Char('>'));
                }
            }
        } else if (sameText(type, QStringLiteral("boolean"))) {
            line(indent + (sameText(text, QStringLiteral("true")) ? QStringLiteral("<true/>") : QStringLiteral("<false/>")));
        } else {
            line(indent + QLatin1Char('<') + type + QLatin1Char('>') + text + QStringLiteral("</") + type +
                 QLatin1Char('>'));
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

void plistDict::Dump(int32_t depth) const { clipboard::setText(clipboard::text() + dumpText(depth)); }
