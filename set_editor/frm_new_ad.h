#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class DataPopUp;
class TuvelinAlternatingList;
class WindowBuilder;
class contOk;
class zvAdObjectSet;
namespace adsetcheck {
enum class Field;
}

// The controls of the ad set editor, in the order the window creates them: each
// is held by a member and reached through an accessor of its name. The two
// radio-button arrays have accessors of their own.
#define FRM_NEW_AD_CONTROLS(X)                                                                     \
    X(QLabel, Label1)                                                                              \
    X(QLineEdit, txtAdSetName)                                                                     \
    X(QLineEdit, txtAdSetMinimalHeight)                                                            \
    X(QLabel, Label2)                                                                              \
    X(QLabel, Label3)                                                                              \
    X(QLineEdit, txtAdSetMaxHeight)                                                                \
    X(QLineEdit, txtAdSetHeightStep)                                                               \
    X(QLabel, Label4)                                                                              \
    X(QLineEdit, txtAdSetPath)                                                                     \
    X(QLabel, Label5)                                                                              \
    X(QPushButton, bbAdSetPath)                                                                    \
    X(TuvelinAlternatingList, listColumnWidths)                                                    \
    X(QPushButton, btnAddWidth)                                                                    \
    X(QLineEdit, txtAdSetMask)                                                                     \
    X(QLabel, Label6)                                                                              \
    X(QLabel, Label7)                                                                              \
    X(QCheckBox, chkAdSetUseFolders)                                                               \
    X(QGroupBox, GroupBox1)                                                                        \
    X(QLineEdit, txtProscriptInFolder)                                                             \
    X(QLabel, lblInfolder)                                                                         \
    X(QLabel, lblOutFolder)                                                                        \
    X(QLineEdit, txtProscriptOutFolder)                                                            \
    X(QPushButton, bbProscriptInFolder)                                                            \
    X(QPushButton, bbProscriptOutFolder)                                                           \
    X(QLineEdit, txtFileEnding)                                                                    \
    X(QLabel, lblFileending)                                                                       \
    X(QLabel, lblFoldermask)                                                                       \
    X(QLineEdit, txtAdSetFolderMask)                                                               \
    X(QLabel, Label11)                                                                             \
    X(TuvelinAlternatingList, listObjects)                                                         \
    X(QPushButton, btnAddWidth1)                                                                   \
    X(QLineEdit, txtAdSetTemplatePath)                                                             \
    X(QLabel, Label12)                                                                             \
    X(QPushButton, bbAdsetTemplatePath)                                                            \
    X(contOk, contOk1)                                                                             \
    X(QPushButton, PushButton1)                                                                    \
    X(DataPopUp, popEditor)                                                                        \
    X(QLabel, Label13)                                                                             \
    X(QCheckBox, chkCreateAd)                                                                      \
    X(QCheckBox, chkCreateDocument)                                                                \
    X(QPushButton, PushButton2)                                                                    \
    X(QPushButton, btnAddWidth2)                                                                   \
    X(QPushButton, btnImportObjects)                                                               \
    X(QPushButton, btnAddWidth12)                                                                  \
    X(QCheckBox, chkRemoveFileEnding)                                                              \
    X(QPushButton, btnEdit)

// The ad set editor: the window in which one ad set is created or changed. It
// exists at most once and is not modal. The set lives in AdSet until OK stores it
// with its text boxes; only the deletion of a text box reaches the database at
// once.
//
// Filling the controls from a set runs the same handlers as the user's own
// changes; while initializing is true they leave AdSet alone and only enable and
// disable the dependent controls.
class frmNewAd : public QWidget {
    Q_OBJECT
public:
    // The open editor, or a new one, built and shown.
    static frmNewAd* instance();
    // The open editor, or null: never makes one.
    static frmNewAd* current();
    // Deletes the editor now, also one that is closing.
    static void releaseInstance();

    ~frmNewAd() override;

    // The set being edited; null until createSet or openSet has given one.
    std::unique_ptr<zvAdObjectSet> AdSet;
    bool initializing = false;

    // Elements 0 none, 1 Proscript, 2 Distiller and 0 millimetre, 1 inch; null for
    // any other index.
    QRadioButton* rbConverter(int32_t index) const;
    QRadioButton* rbAdSetUnit(int32_t index) const;
#define FRM_NEW_AD_ACCESSOR(Type, name)                                                            \
    Type* name() const {                                                                           \
        return m_##name;                                                                           \
    }
    FRM_NEW_AD_CONTROLS(FRM_NEW_AD_ACCESSOR)
#undef FRM_NEW_AD_ACCESSOR

    // A new set with the defaults of a new set, every control showing it.
    void createSet();
    // The stored set of that id, every control filled from it. When it cannot be
    // read a message is shown, and a window that holds no set closes.
    void openSet(int32_t id);
    void updateObjects();
    void updateWidths();

    // File > Close while the window is in front: closes it. Answers that the
    // command was handled.
    bool FileClose_Action();

    // The handlers of the controls.
    void txtAdSetName_TextChange();
    void txtAdSetMinimalHeight_TextChange();
    void txtAdSetMaxHeight_TextChange();
    void txtAdSetHeightStep_TextChange();
    void txtAdSetPath_TextChange();
    void bbAdSetPath_Action();
    void listColumnWidths_Open();
    void listColumnWidths_DoubleClick();
    void btnAddWidth_Action();
    void txtAdSetMask_TextChange();
    void chkAdSetUseFolders_Action();
    void txtProscriptInFolder_TextChange();
    void txtProscriptOutFolder_TextChange();
    void bbProscriptInFolder_Action();
    void bbProscriptOutFolder_Action();
    void rbConverter_Action(int32_t index);
    void txtFileEnding_TextChange();
    void rbAdSetUnit_Action(int32_t index);
    void txtAdSetFolderMask_TextChange();
    void listObjects_Open();
    void listObjects_DoubleClick();
    void btnAddWidth1_Action();
    void txtAdSetTemplatePath_TextChange();
    void bbAdsetTemplatePath_Action();
    void contOk1_OkClick();
    void contOk1_CancelClick();
    void PushButton1_Open();
    void PushButton1_Action();
    void popEditor_Change();
    void chkCreateAd_Action();
    void chkCreateDocument_Action();
    void PushButton2_Action();
    void btnAddWidth2_Action();
    void btnImportObjects_Action();
    void btnAddWidth12_Action();
    void chkRemoveFileEnding_Action();
    void btnEdit_Action();

signals:
    // OK has stored the set.
    void adSetSaved();

private:
    frmNewAd();

    void Layout();
    void CreateControls();
    void CreateControls0(WindowBuilder& build);
    void CreateControls1(WindowBuilder& build);
    void bindHandlers();
    void AddMenuHandlers();

    // field: a pointer to a member of the set.
    template <typename Field, typename Value> void copyIntoSet(Field field, const Value& value);
    void resetControls();
    void fillControls();
    // Shows the folder chooser and puts the chosen folder into the field, whose
    // handler takes it into the set.
    void chooseFolder(QString& setField, QLineEdit* textField);
    // Row r of the text-box list: the index of its object in AdSet, -1 for none.
    int32_t objectIndexOfRow(int32_t row) const;
    // The object shown in the one selected row of the text-box list, -1 when
    // no row is selected.
    int32_t selectedObjectIndex() const;
    void editSelectedObject();
    // The control of the field that holds a fault of the set.
    QWidget* fieldOf(adsetcheck::Field field) const;

    void closeEvent(QCloseEvent* event) override;

#define FRM_NEW_AD_MEMBER(Type, name) Type* m_##name = nullptr;
    FRM_NEW_AD_CONTROLS(FRM_NEW_AD_MEMBER)
#undef FRM_NEW_AD_MEMBER
    std::array<QRadioButton*, 3> m_rbConverter{};
    std::array<QRadioButton*, 2> m_rbAdSetUnit{};
    bool m_closed = false;
    // The height of the window's own menu bar above the content area; 0 where
    // the platform's menu bar is global.
    int32_t m_contentTop = 0;
};
