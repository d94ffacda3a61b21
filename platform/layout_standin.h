#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

#include "platform/script_host.h"

// A CMYK colour, every component from 0 to 1.
struct StandInColor {
    double c = 0;
    double m = 0;
    double y = 0;
    double k = 0;
};

// A text box (QuarkXPress) or text frame (InDesign) of a stand-in document.
struct StandInTextBox {
    // Tells boxes apart for the references that script variables hold.
    int id = 0;
    // Millimetres from the page's top left corner.
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    QString text;
    QString font;
    // Points.
    double size = 12;
    bool bold = false;
    bool italic = false;
    // Points between baselines, or with relative leading the points added to
    // the size; 0 for the automatic leading.
    double leading = 0;
    bool relativeLeading = false;
    // No colour where none is set.
    std::optional<StandInColor> textColor;
    std::optional<StandInColor> fill;
    std::optional<StandInColor> frameColor;
    // Percentages of the colours (QuarkXPress shades).
    double textShade = 100;
    double fillShade = 100;
    double frameShade = 100;
    // Points.
    double frameWidth = 0;
};

// One open document of a layout application in the stand-in.
struct StandInDocument {
    // Tells documents apart for the references that script variables hold.
    int id = 0;
    QString name;
    // The page size in millimetres.
    double pageWidth = 0;
    double pageHeight = 0;
    // In the order they were made; the later ones lie on top.
    QList<StandInTextBox> textBoxes;
    // The colours made in the document, by their names in lower case.
    QMap<QString, StandInColor> colors;
};

// The layout-application stand-in: the script host wherever QuarkXPress,
// InDesign and the Finder are not at hand. It is not an AppleScript
// interpreter; it recognises the lines that the program's own script builders
// send (the Finder's file test, opening a template, making a document at a page
// size, setting the page size, making text boxes with their text, colours and
// frames, saving EPS files and documents, closing), keeps
// the open documents of each application as the applications would (document 1
// is the front one), really writes the files, and answers as the applications
// would. A line it does not know, a string literal left open, or blocks nested
// deeper than it takes (100), fails the whole script before anything of it is
// carried out.
//
// The files it writes: an EPS file (PostScript, bounding box of the page in
// points, every text box drawn as its fill, its text and its frame; the text's
// bytes are in Mac Roman, read through a font encoding of its own) and a small
// layout-document file of its own, which it can open again as a template. It
// finds folders and files as the Mac's file system does, whether their names
// stand on disk composed or decomposed (the scripts carry them composed).
class LayoutStandIn : public scripthost::ScriptHost {
public:
    LayoutStandIn();
    ~LayoutStandIn() override;

    QString run(const QByteArray& script) override;

    // The open documents of an application, the front document (document 1) first.
    QList<StandInDocument> documents(const QString& application) const;

    // The file formats, for whoever reads the stand-in's files back.
    static QByteArray epsFile(const StandInDocument& document, const QString& application);
    // False when the page is too large for the bounding box of an EPS file,
    // whose whole points are integers of PostScript.
    static bool fitsEpsFile(const StandInDocument& document);
    static QByteArray documentFile(const StandInDocument& document, const QString& application);
    // False when the bytes are no document file of that application.
    static bool readDocumentFile(const QByteArray& bytes, const QString& application,
                                 StandInDocument* document);

    struct State;

private:
    std::unique_ptr<State> m_state;
};
