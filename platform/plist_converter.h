#pragma once

#include <QString>

// Converts a property-list file between its binary and its XML form, in place:
// on the Mac with "plutil -convert xml1|binary1 FILE", elsewhere with
// "plistutil -i FILE -o FILE -f xml|bin". The tool runs as a process with an
// argument list. Its exit status is not trusted: a conversion counts only when
// the file has the wanted form afterwards.
namespace plistconverter {

enum class Format { Xml, Binary };

class Converter {
public:
    virtual ~Converter() = default;
    // Converts the file in place; what it answers is not relied on.
    virtual bool convert(const QString& file, Format format) = 0;
};

// Installs a converter (not owned); nullptr goes back to the system tool.
// Answers the one before.
Converter* setConverter(Converter* converter);

// Whether the file is a binary property list ("bplist" at its start), or an XML
// one (an XML declaration, a document type or a "<plist" start, after blanks).
bool hasFormat(const QString& file, Format format);

// Converts the file in place and answers whether it now has the format.
bool convertInPlace(const QString& file, Format format);

} // namespace plistconverter
