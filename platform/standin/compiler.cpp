/*
 * Compiles a script's lines into one flat vector of Node, in line order, with each line's reading
 * taken from a LineCache or read once and stored there. The context of a reading is the current
 * dictionary, with bit 8 added inside a "tell document" block, so the same text can be read
 * differently in each context. Blocks nest by recursion: block reads lines until one of its
 * closing lines, and inner opens the nested block that a tell, "if file exists" or "try" line
 * begins. Nodes point into the cache, so the cache must not start afresh while they are in use.
 */
#include "platform/standin/compiler.h"

#include <QByteArray>

#include "platform/mac_roman.h"

namespace standin {

// An estimate, not a measurement: each separate allocation costs a block of 48 bytes plus its
// elements, and a non-empty string adds 2 bytes per UTF-16 unit, so "abc" counts 48 + 6 = 54.
qsizetype LineCache::footprint(const LineReading& reading) {
    // A block of its own: the allocator's and the container's headers.
    constexpr qsizetype block = 48;
    const auto text = [](const QString& s) { return s.isEmpty() ? 0 : block + 2 * s.size(); };
    const auto expression = [&](const Expression& e) {
        qsizetype bytes = e.isEmpty() ? 0 : block + e.size() * qsizetype(sizeof(Term));
        for (const Term& term : e)
            bytes += text(term.text);
        return bytes;
    };
    // The reading itself plus four fixed blocks; the parts that follow add what they own.
    qsizetype bytes = qsizetype(sizeof(LineReading)) + 4 * block;
    bytes += text(reading.name) + text(reading.error.message) + expression(reading.expression);
    const Statement& statement = reading.statement;
    for (const QStringList* list : {&statement.captures, &statement.names}) {
        // Captures and names count a block even when empty, unlike expressions and the inner
        // lists, which count nothing when empty.
        bytes += block + list->size() * qsizetype(sizeof(QString));
        for (const QString& s : *list)
            bytes += text(s);
    }
    bytes += block + statement.expressions.size() * qsizetype(sizeof(Expression));
    for (const Expression& e : statement.expressions)
        bytes += expression(e);
    bytes += block + statement.lists.size() * qsizetype(sizeof(QList<Expression>));
    for (const QList<Expression>& list : statement.lists) {
        bytes += list.isEmpty() ? 0 : block + list.size() * qsizetype(sizeof(Expression));
        for (const Expression& e : list)
            bytes += expression(e);
    }
    return bytes;
}

namespace {

class Compiler {
public:
    Compiler(const std::vector<QByteArrayView>& lines, LineCache& cache, std::vector<Node>* nodes)
        : m_lines(lines), m_cache(cache), m_nodes(*nodes) {}

    // The outer block has no closers, so it reads to the last line and succeeds there; only a line
    // error, a block left open or nesting that is too deep fails it.
    bool compile(ScriptError* error) {
        unsigned closer = 0;
        if (block(0, nullptr, &closer, 0)) return true;
        *error = m_error;
        return false;
    }

private:
    bool syntaxError(const QString& message) {
        // Every compile error made here has the same code; only the message differs.
        m_error = {-2740, message};
        return false;
    }

    const LineReading& read(QByteArrayView code) {
        // Two lines with the same text can read differently under different dictionaries or inside
        // a document, so the context is part of the cache key.
        const unsigned context = m_dictionary | (m_inDocument ? 8u : 0u);
        if (const LineReading* known = m_cache.find(code, context)) return *known;
        return readNew(code, context);
    }

    // The blocks of a script nest by recursion: what only a new line or an
    // error needs stays out of their frames.
    Q_NEVER_INLINE const LineReading& readNew(QByteArrayView code, unsigned context) {
        const QString text = macroman::toUnicode(QByteArray::fromRawData(code.data(), code.size()));
        return m_cache.add(code, context, readLine(text, m_dictionary, m_inDocument));
    }

    Q_NEVER_INLINE bool expectedLine(const char* expected) {
        return syntaxError(QStringLiteral("Expected \"%1\".").arg(QLatin1String(expected)));
    }

    Q_NEVER_INLINE bool nestedTooDeeply() {
        return syntaxError(QStringLiteral("The blocks are nested too deeply."));
    }

    // Reads nodes up to one of the closing lines (bits of Closer), which it
    // answers; expected: the last of them, for the error when none comes.
    bool block(unsigned closers, const char* expected, unsigned* closer, int depth) {
        while (m_position < m_lines.size()) {
            // The reference stays valid after later adds, because unordered_map elements and deque
            // elements do not move when others are inserted.
            const LineReading& reading = read(m_lines[m_position++]);
            // A closing line is not stored as a node; it only ends the block and reports which
            // closer it was.
            if (reading.closer & closers) {
                *closer = reading.closer;
                return true;
            }
            if (reading.kind == LineReading::Kind::error) {
                m_error = reading.error;
                return false;
            }
            const qsizetype at = qsizetype(m_nodes.size());
            // bodyEnd and end are provisional; inner sets them once a nested block has been read.
            m_nodes.push_back({&reading, at + 1, at + 1});
            if (!inner(reading, at, depth)) return false;
        }
        return !closers || expectedLine(expected);
    }

    // The lines inside the block that the node at begins, if it begins one.
    bool inner(const LineReading& reading, qsizetype at, int depth) {
        using Kind = LineReading::Kind;
        if (reading.kind != Kind::tellApplication && reading.kind != Kind::tellDocument &&
            reading.kind != Kind::ifFileExists && reading.kind != Kind::tryBlock)
            return true;
        // The outer block is depth 0, so blocks can nest up to kDeepestNesting levels deep.
        if (depth >= kDeepestNesting) return nestedTooDeeply();
        unsigned closer = 0;
        bool ok = true;
        if (reading.kind == Kind::tellApplication) {
            // The outer dictionary and document flag are restored afterwards, so lines after "end
            // tell" read in the outer context.
            const unsigned outer = m_dictionary;
            const bool outerDocument = m_inDocument;
            m_dictionary = reading.dictionary;
            m_inDocument = false;
            ok = block(endTell, "end tell", &closer, depth + 1);
            m_dictionary = outer;
            m_inDocument = outerDocument;
        } else if (reading.kind == Kind::tellDocument) {
            // The dictionary is left unchanged; only the document bit of the context changes for
            // the lines inside.
            m_inDocument = true;
            ok = block(endTell, "end tell", &closer, depth + 1);
            m_inDocument = false;
        } else {
            const bool test = reading.kind == Kind::ifFileExists;
            const unsigned otherwise = test ? elseLine : onError;
            const unsigned last = test ? endIf : endTry;
            const char* expected = test ? "end if" : "end try";
            ok = block(otherwise | last, expected, &closer, depth + 1);
            // For example, "if file exists", "a", "else", "b", "end if" with the if at node 0
            // gives a at 1 and bodyEnd 2, then b at 2 and end 3.
            m_nodes[at].bodyEnd = qsizetype(m_nodes.size());
            // The second part accepts only the final closer, so a second "else" inside it is an
            // ordinary line rather than a closer.
            if (ok && closer == otherwise) ok = block(last, expected, &closer, depth + 1);
            m_nodes[at].end = qsizetype(m_nodes.size());
            return ok;
        }
        // A tell block has no second part, so its body and its extent end at the same node.
        m_nodes[at].bodyEnd = m_nodes[at].end = qsizetype(m_nodes.size());
        return ok;
    }

    const std::vector<QByteArrayView>& m_lines;
    LineCache& m_cache;
    std::vector<Node>& m_nodes;
    std::size_t m_position = 0;
    unsigned m_dictionary = 0;
    bool m_inDocument = false;
    ScriptError m_error;
};

} // namespace

bool compile(const std::vector<QByteArrayView>& lines, LineCache& cache, std::vector<Node>* nodes,
             ScriptError* error) {
    return Compiler(lines, cache, nodes).compile(error);
}

} // namespace standin
