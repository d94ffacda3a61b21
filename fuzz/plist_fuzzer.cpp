// The property-list document on any file: it is read, every value is read by
// its type, it is searched and saved, and what was saved is read again.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/plist_converter.h"
#include "plist/plist.h"

namespace {

// Binary lists go through a converter process; here none converts, so a
// binary file takes the path of a file that could not be converted.
class NoConverter : public plistconverter::Converter {
public:
    bool convert(const QString&, plistconverter::Format) override { return false; }
};

// Walks each container once with its key cursor, which the getters leave where
// it is: the run stays linear in the entries, so a reader that is quadratic in
// them shows in the fuzzer's speed.
void readEveryValue(plistDict& node) {
    node.MoveFirst();
    for (int32_t i = 0; i < node.count() && !node.eof; ++i, node.MoveNext()) {
        const QString key = node.CurrentKey();
        if (node.eof) return;
        const QString type = node.GetType(key);
        if (type == QLatin1String("dict") || type == QLatin1String("array")) {
            if (const auto child = node.child(key)) readEveryValue(*child);
            continue;
        }
        node.GetValue(key);
        node.GetString(key);
        node.GetInteger(key);
        node.GetReal(key);
        node.GetBoolean(key);
        node.GetDate(key);
        node.GetData(key);
        node.GetColor(key);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static NoConverter none;
    plistconverter::setConverter(&none);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString file = QDir(workFolder()).filePath(QStringLiteral("settings.plist"));
    {
        QFile input(file);
        if (!input.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        input.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    {
        plist document(file);
        if (document.root) readEveryValue(*document.root);
        document.Find(QStringLiteral("a"));
        document.FindNext(QStringLiteral("a"));
        document.Save(true);
        if (document.error) return 0;
    }
    plist again(file);
    if (again.root) readEveryValue(*again.root);
    return 0;
}
