#pragma once

#include <QString>
#include <functional>
#include <memory>

class zvPageEditor;

// The page editor of an editor type: the one a run attaches to a set, and the
// one the import of text boxes asks.
namespace pageeditors {

inline const QString kQuarkXPress = QStringLiteral("QuarkXPress 8.xx");
inline const QString kInDesign = QStringLiteral("Indesign 6.xx");

// Makes the page editor of one of the two editor types above, given as written
// there.
using Factory = std::function<std::shared_ptr<zvPageEditor>(const QString& editorType)>;

// Installs the factory; an empty one restores the program's own. Answers the one
// installed before.
Factory setFactory(Factory factory);

} // namespace pageeditors

// A new page editor for the editor type (compared ignoring case), or null when
// the type names none of the two.
std::shared_ptr<zvPageEditor> makePageEditor(const QString& editorType);

// The program's own page editor for the editor type, whatever factory is
// installed: the set checks name the files as the run in use names them.
std::shared_ptr<zvPageEditor> makeOwnPageEditor(const QString& editorType);
