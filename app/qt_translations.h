#pragma once

#include <QList>

class QCoreApplication;
class QTranslator;

// Qt's own texts (the standard buttons, the folder and file choosers) in
// Swedish, as the rest of the program speaks: installs Qt's Swedish catalogues
// from Qt's translation folder on the application, and under them a translator
// that fills what those catalogues lack (below). Answers the translators
// installed, owned by the application; none when no catalogue was found.
QList<QTranslator*> installQtTranslations(QCoreApplication& app);
