#pragma once

// A script's lines compiled into the nodes that the machine runs, and the
// readings of the lines kept from script to script.

#include <QByteArrayView>
#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/standin/line_reading.h"
#include "platform/standin/syntax.h"

namespace standin {

// One line of a compiled script, in a flat list in the order of the lines: a
// block's own lines follow it up to bodyEnd, its "else" or "on error" lines
// from there up to end, where the next line of the same block begins.
struct Node {
    const LineReading* reading = nullptr;
    qsizetype bodyEnd = 0;
    qsizetype end = 0;
};

// The readings of the lines met so far, by where a line stood and its text:
// a run repeats most of its lines ad after ad, and each distinct line is read
// once. The cache holds at most about kBudget bytes; when it is full it starts
// afresh before the next script, and lines read meanwhile are kept for their
// script only.
class LineCache {
public:
    static constexpr qsizetype kBudget = 4 * 1024 * 1024;

    // Before every script.
    void startScript() {
        m_scriptOnly.clear();
        if (m_bytes > kBudget) {
            for (Readings& readings : m_readings)
                readings.clear();
            m_bytes = 0;
        }
    }

    // The reading of a line in a context (below 16); null for a line not read
    // there yet.
    const LineReading* find(QByteArrayView code, unsigned context) const {
        const Readings& readings = m_readings[context];
        const auto found = readings.find(std::string_view(code.data(), std::size_t(code.size())));
        return found != readings.end() ? &found->second : nullptr;
    }

    // Keeps the reading of a new line and answers it where it is kept.
    const LineReading& add(QByteArrayView code, unsigned context, LineReading reading) {
        const qsizetype bytes = footprint(reading) + code.size();
        if (m_bytes + bytes > kBudget) return m_scriptOnly.emplace_back(std::move(reading));
        m_bytes += bytes;
        return m_readings[context]
            .emplace(std::string(code.data(), std::size_t(code.size())), std::move(reading))
            .first->second;
    }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    using Readings = std::unordered_map<std::string, LineReading, TextHash, std::equal_to<>>;

    // What a reading takes, roughly: its parts and the blocks they own.
    static qsizetype footprint(const LineReading& reading);

    std::array<Readings, 16> m_readings;
    std::deque<LineReading> m_scriptOnly;
    qsizetype m_bytes = 0;
};

// Blocks nest at most this deep; a deeper one is a syntax error. Both the
// compiler and the machine take a few frames of the stack per level.
constexpr int kDeepestNesting = 100;

// The lines of a script (codeLines) as nodes, their readings taken from the
// cache or read and kept there. False at the first line that does not compile
// where it stands, or a block left open.
bool compile(const std::vector<QByteArrayView>& lines, LineCache& cache, std::vector<Node>* nodes,
             ScriptError* error);

} // namespace standin
