#include "app/set_editor_link.h"

#include "app/main_window.h"
#include "model/ad_object_set.h"
#include "set_editor/frm_new_ad.h"

// The main window opens the editor through its single instance and marks it as
// being filled around each call. The mark is cleared only on an editor that is
// still open: a set that could not be opened may have closed it, and asking the
// accessor again would leave a new editor without a set.
namespace seteditor {
namespace {
// The open editor, or a new one that has the main window read its list again
// after each set it stores.
frmNewAd* openEditor() {
    const bool made = !frmNewAd::current();
    frmNewAd* editor = frmNewAd::instance();
    if (made)
        QObject::connect(editor, &frmNewAd::adSetSaved, editor, [] {
            if (frmMain* main = frmMain::current()) main->getAdSets();
        });
    return editor;
}

template <typename Fill> void fill(Fill fillEditor) {
    frmNewAd* editor = openEditor();
    editor->initializing = true;
    fillEditor(*editor);
    if (frmNewAd* open = frmNewAd::current()) open->initializing = false;
}
} // namespace

void createSet() {
    fill([](frmNewAd& editor) { editor.createSet(); });
}

void openSet(int32_t setId) {
    fill([setId](frmNewAd& editor) { editor.openSet(setId); });
}

void setDeleted(int32_t setId) {
    frmNewAd* editor = frmNewAd::current();
    if (editor && editor->AdSet && editor->AdSet->getId() == setId) editor->close();
}

void releaseEditor() {
    frmNewAd::releaseInstance();
}

} // namespace seteditor
