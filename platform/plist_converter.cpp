/*
 * Converts a property-list file in place by running an external tool, then judges the result by
 * the file's first bytes rather than by the tool's answer. SystemConverter builds the tool's
 * argument list for the platform and waits for it within a time limit. A converter installed
 * through setConverter takes its place. convertInPlace falls back to the system one when none is
 * installed.
 */
#include "platform/plist_converter.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include "platform/service_slot.h"

namespace plistconverter {
namespace {
// The longest wait for the tool to finish, in milliseconds: one minute.
constexpr int kTimeoutMilliseconds = 60000;

class SystemConverter : public Converter {
public:
    bool convert(const QString& file, Format format) override {
#ifdef Q_OS_MACOS
        const QString program = QStringLiteral("plutil");
        const QStringList arguments = {
            QStringLiteral("-convert"),
            format == Format::Xml ? QStringLiteral("xml1") : QStringLiteral("binary1"), file};
#else
        const QString program = QStringLiteral("plistutil");
        const QStringList arguments = {
            QStringLiteral("-i"),
            file,
            QStringLiteral("-o"),
            file,
            QStringLiteral("-f"),
            format == Format::Xml ? QStringLiteral("xml") : QStringLiteral("bin")};
#endif
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForStarted()) return false;
        // A tool still running at the limit is killed and waited for, so it has ended before the
        // QProcess goes out of scope. The conversion then counts as failed.
        if (!process.waitForFinished(kTimeoutMilliseconds)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        // Only a normal exit with code 0 answers true; a crash or a non-zero code answers false.
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

ServiceSlot<Converter*> installed;
} // namespace

Converter* setConverter(Converter* converter) {
    return installed.exchange(converter);
}

bool hasFormat(const QString& file, Format format) {
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) return false;
    // Only the first 256 bytes are looked at; a shorter file gives fewer.
    const QByteArray start = source.read(256);
    if (format == Format::Binary) return start.startsWith("bplist");
    QByteArray text = start;
    // A UTF-8 byte-order mark is dropped before blanks are trimmed, so a mark followed by spaces
    // and "<plist" still counts as XML.
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    text = text.trimmed();
    return text.startsWith("<?xml") || text.startsWith("<!DOCTYPE") || text.startsWith("<plist");
}

bool convertInPlace(const QString& file, Format format) {
    static SystemConverter system;
    // The converter's answer is discarded on purpose; only the check below decides.
    installed.getOr(&system)->convert(file, format);
    return hasFormat(file, format);
}

} // namespace plistconverter
