#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

#include "platform/script_host.h"

// One open document of a layout application in the stand-in.
struct StandInDocument {
    // Tells documents apart for the references that script variables hold.
    int id = 0;
    QString name;
    // The page size in millimetres.
    double pageWidth = 0;
    double pageHeight = 0;
};

// The layout-application stand-in: the script host wherever QuarkXPress,
// InDesign and the Finder are not at hand. It is not an AppleScript
// interpreter; it recognises the lines that the program's own script builders
// send (the Finder's file test, opening a template, making a document at a page
// size, setting the page size, saving EPS files and documents, closing), keeps
// the open documents of each application as the applications would (document 1
// is the front one), really writes the files, and answers as the applications
// would. A line it does not know, or a string literal left open, fails the whole
// script before anything of it is carried out.
//
// The files it writes: an EPS file (PostScript, bounding box of the page in
// points) and a small layout-document file of its own, which it can open again
// as a template.
class LayoutStandIn : public scripthost::ScriptHost {
public:
    LayoutStandIn();
    ~LayoutStandIn() override;

    QString run(const QByteArray& script) override;

    // The open documents of an application, the front document (document 1) first.
    QList<StandInDocument> documents(const QString& application) const;

    // The file formats, for whoever reads the stand-in's files back.
    static QByteArray epsFile(const StandInDocument& document, const QString& application);
    static QByteArray documentFile(const StandInDocument& document, const QString& application);
    // False when the bytes are no document file of that application.
    static bool readDocumentFile(const QByteArray& bytes, const QString& application,
                                 StandInDocument* document);

    struct State;

private:
    std::unique_ptr<State> m_state;
};
