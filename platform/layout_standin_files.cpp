// The files that the layout-application stand-in writes and reads.
#include <QStringList>
#include <cmath>

#include "platform/layout_standin.h"

namespace {

const QByteArray kDocumentMagic = QByteArrayLiteral("%VarnolaStandInLayout 1");

double points(double millimetres) { return millimetres * 72.0 / 25.4; }

// Text for a DSC comment: printable ASCII only.
QByteArray commentText(const QString& text) {
    QByteArray ascii;
    for (const QChar c : text)
        ascii.append(c.unicode() >= 0x20 && c.unicode() < 0x7F ? char(c.unicode()) : '?');
    return ascii;
}

QByteArray pointText(double value) { return QByteArray::number(value, 'f', 3); }

} // namespace

QByteArray LayoutStandIn::epsFile(const StandInDocument& document, const QString& application) {
    const double width = points(document.pageWidth);
    const double height = points(document.pageHeight);
    // The bounding box in whole points encloses the page.
    const QByteArray box = QByteArray::number(static_cast<qlonglong>(std::ceil(width - 1e-9))) +
                           ' ' +
                           QByteArray::number(static_cast<qlonglong>(std::ceil(height - 1e-9)));
    QByteArray eps;
    eps += "%!PS-Adobe-3.0 EPSF-3.0\n";
    eps += "%%Creator: " + commentText(application) + " (layout stand-in)\n";
    eps += "%%Title: " + commentText(document.name) + "\n";
    eps += "%%BoundingBox: 0 0 " + box + "\n";
    eps += "%%HiResBoundingBox: 0 0 " + pointText(width) + ' ' + pointText(height) + "\n";
    eps += "%%Pages: 1\n";
    eps += "%%LanguageLevel: 2\n";
    eps += "%%EndComments\n";
    eps += "%%BeginProlog\n%%EndProlog\n";
    eps += "%%Page: 1 1\n";
    eps += "gsave\n";
    eps += "newpath 0 0 moveto " + pointText(width) + " 0 lineto " + pointText(width) + ' ' +
           pointText(height) + " lineto 0 " + pointText(height) + " lineto closepath\n";
    eps += "1 setgray fill\n";
    eps += "grestore\n";
    eps += "showpage\n";
    eps += "%%Trailer\n%%EOF\n";
    return eps;
}

QByteArray LayoutStandIn::documentFile(const StandInDocument& document,
                                       const QString& application) {
    QStringList lines;
    lines << QString::fromLatin1(kDocumentMagic);
    lines << QStringLiteral("application\t") + application;
    lines << QStringLiteral("page width\t") + QString::number(document.pageWidth, 'g', 15);
    lines << QStringLiteral("page height\t") + QString::number(document.pageHeight, 'g', 15);
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool LayoutStandIn::readDocumentFile(const QByteArray& bytes, const QString& application,
                                     StandInDocument* document) {
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first().toLatin1() != kDocumentMagic) return false;
    QString owner;
    double width = 0;
    double height = 0;
    for (const QString& line : lines.mid(1)) {
        const QString key = line.section(QLatin1Char('\t'), 0, 0);
        const QString value = line.section(QLatin1Char('\t'), 1);
        if (key == QLatin1String("application"))
            owner = value;
        else if (key == QLatin1String("page width"))
            width = value.toDouble();
        else if (key == QLatin1String("page height"))
            height = value.toDouble();
    }
    if (owner.compare(application, Qt::CaseInsensitive) != 0 || !(width > 0) || !(height > 0))
        return false;
    document->pageWidth = width;
    document->pageHeight = height;
    return true;
}
