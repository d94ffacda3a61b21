#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class DataPopUp;
class StyledTextArea;
class WindowBuilder;
class contOk;
class zvAdObject;
class zvShortcutPopup;

// The controls of the ad object editor, in the order the window creates them:
// each is held by a member and reached through an accessor of its name. The
// two radio-button arrays have accessors of their own.
#define FRM_NEW_AD_OBJECT_CONTROLS(X)                                                              \
    X(QStackedWidget, PagePanel1)                                                                  \
    X(QGroupBox, GroupBox3)                                                                        \
    X(StyledTextArea, txtText)                                                                     \
    X(QLineEdit, txtTrack)                                                                         \
    X(QLabel, Label26)                                                                             \
    X(QLabel, Label27)                                                                             \
    X(QLineEdit, txtLeading)                                                                       \
    X(QLineEdit, txtTextSize)                                                                      \
    X(QLabel, Label15)                                                                             \
    X(DataPopUp, popVJustification)                                                                \
    X(QLabel, Label25)                                                                             \
    X(zvShortcutPopup, popFonts)                                                                   \
    X(QLineEdit, txtTextColorK)                                                                    \
    X(QLabel, Label13)                                                                             \
    X(QLineEdit, txtTextColorY)                                                                    \
    X(QLabel, Label12)                                                                             \
    X(QLineEdit, txtTextColorM)                                                                    \
    X(QLabel, Label11)                                                                             \
    X(QLineEdit, txtTextColorC)                                                                    \
    X(QLabel, Label10)                                                                             \
    X(QLabel, Label39)                                                                             \
    X(QLineEdit, txtTextShade)                                                                     \
    X(QLabel, Label24)                                                                             \
    X(DataPopUp, popHJustification)                                                                \
    X(QCheckBox, chkRelativeLeading)                                                               \
    X(QLabel, Label14)                                                                             \
    X(QTabWidget, TabPanel1)                                                                       \
    X(QLabel, Label28)                                                                             \
    X(QLabel, Label30)                                                                             \
    X(QLineEdit, txtOutsetOver)                                                                    \
    X(QLabel, Label31)                                                                             \
    X(QLabel, Label32)                                                                             \
    X(QLineEdit, txtOutsetUnder)                                                                   \
    X(QLineEdit, txtOutsetRight)                                                                   \
    X(QComboBox, popRunaround)                                                                     \
    X(QLabel, Label34)                                                                             \
    X(QLabel, Label36)                                                                             \
    X(QLineEdit, txtBlockRight)                                                                    \
    X(QLineEdit, txtBlockDown)                                                                     \
    X(QCheckBox, chkBoxMargins)                                                                    \
    X(QLineEdit, txtBlockTop)                                                                      \
    X(QLabel, Label35)                                                                             \
    X(QLineEdit, txtBlockleft)                                                                     \
    X(QLabel, Label33)                                                                             \
    X(QLineEdit, txtOutsetleft)                                                                    \
    X(QLabel, Label29)                                                                             \
    X(QGroupBox, GroupBox1)                                                                        \
    X(QLabel, Label6)                                                                              \
    X(QLineEdit, txtBackgroundC)                                                                   \
    X(QLineEdit, txtBackgroundM)                                                                   \
    X(QLabel, Label7)                                                                              \
    X(QLineEdit, txtBackgroundY)                                                                   \
    X(QLabel, Label8)                                                                              \
    X(QLabel, Label9)                                                                              \
    X(QLineEdit, txtBackgroundK)                                                                   \
    X(QLabel, Label37)                                                                             \
    X(QLineEdit, txtBackgroundShade)                                                               \
    X(QGroupBox, GroupBox4)                                                                        \
    X(QLabel, Label17)                                                                             \
    X(QLineEdit, txtFrameC)                                                                        \
    X(QLineEdit, txtFrameM)                                                                        \
    X(QLabel, Label18)                                                                             \
    X(QLineEdit, txtFrameY)                                                                        \
    X(QLabel, Label19)                                                                             \
    X(QLabel, Label20)                                                                             \
    X(QLineEdit, txtFrameK)                                                                        \
    X(QLineEdit, txtFrameWIdth)                                                                    \
    X(QLabel, Label21)                                                                             \
    X(QLabel, Label38)                                                                             \
    X(QLineEdit, txtFrameShade)                                                                    \
    X(QGroupBox, GroupBox5)                                                                        \
    X(QLabel, Label3)                                                                              \
    X(QLineEdit, txtX)                                                                             \
    X(QLabel, Label23)                                                                             \
    X(QLabel, Label22)                                                                             \
    X(QLabel, Label2)                                                                              \
    X(QLineEdit, txtWidth)                                                                         \
    X(QLineEdit, txtY)                                                                             \
    X(QLineEdit, txtHeight)                                                                        \
    X(contOk, zvOkControl1)                                                                        \
    X(QLabel, Label16)                                                                             \
    X(QPushButton, PushButton1)                                                                    \
    X(QLabel, Label1)                                                                              \
    X(QCheckBox, chkTextBold)                                                                      \
    X(QCheckBox, chkTextItalic)

// The ad object editor: the modal window in which one text box is created or
// changed in place. It works on the box in memory only; the ad set editor
// stores it with the set. Made anew for each use, then getObject or
// updateObject shows it and returns when it has closed.
//
// Filling the controls from a box runs the same handlers as the user's own
// changes: the text preview, the text type and the inset mirror follow.
class frmNewAdObject : public QDialog {
    Q_OBJECT
public:
    explicit frmNewAdObject(QWidget* parent = nullptr);
    ~frmNewAdObject() override;

    // A new text box filled from the controls after OK; null after any other
    // way of closing.
    std::shared_ptr<zvAdObject> getObject();
    // Edits the caller's text box in place: after OK it holds the controls'
    // values, after any other way of closing it is unchanged. Anything but a
    // text box is left alone and the window is not shown.
    void updateObject(const std::shared_ptr<zvAdObject>& object);

    // File > Close while the window is in front (Ctrl+W): as Cancel. Answers
    // that the command was handled.
    bool FileClose_Action();

    // The box being created or edited; null once the window has been closed
    // other than by OK.
    std::shared_ptr<zvAdObject> adObject;
    // While true, the text-type and different-margins handlers do nothing.
    bool initializing = false;

    // Elements 0 text box, 1 picture, 2 rectangle (hidden; only code selects
    // them) and 0 plain text, 1 tagged text; null for any other index.
    QRadioButton* rbType(int32_t index) const;
    QRadioButton* rbTextType(int32_t index) const;
#define FRM_NEW_AD_OBJECT_ACCESSOR(Type, name)                                                     \
    Type* name() const {                                                                           \
        return m_##name;                                                                           \
    }
    FRM_NEW_AD_OBJECT_CONTROLS(FRM_NEW_AD_OBJECT_ACCESSOR)
#undef FRM_NEW_AD_OBJECT_ACCESSOR

    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void CreateControls0(WindowBuilder& build);
    void createTypeButtons(WindowBuilder& build);
    void createPagePanelAndText(WindowBuilder& build);
    void createTypographyFields(WindowBuilder& build);
    void createTextColourFields(WindowBuilder& build);
    void createAlignmentAndRelativeLeading(WindowBuilder& build);
    void CreateControls1(WindowBuilder& build);
    void CreateControls2(WindowBuilder& build);
    void AddMenuHandlers();
    void openControls();
    void Event_Open();

    // The handlers of the controls.
    void rbType_Action(int32_t index);
    void rbTextType_Action(int32_t index);
    void txtTextSize_TextChange();
    void popVJustification_Open();
    void popFonts_Open();
    void popFonts_Change();
    void popHJustification_Open();
    void popRunaround_Open();
    void chkBoxMargins_Action();
    void txtBlockTop_TextChange();
    void zvOkControl1_OkClick();
    void zvOkControl1_CancelClick();
    void PushButton1_Action();
    void chkTextBold_Action();
    void chkTextItalic_Action();

    void populateControls();
    void setFont(const QString& name);
    void copyControlsIntoObject();
    QString typedText() const;

    QWidget* pagePanelPage() const;
    QWidget* tab(int32_t index) const;
    void placeAnchoredControls();

#define FRM_NEW_AD_OBJECT_MEMBER(Type, name) Type* m_##name = nullptr;
    FRM_NEW_AD_OBJECT_CONTROLS(FRM_NEW_AD_OBJECT_MEMBER)
#undef FRM_NEW_AD_OBJECT_MEMBER
    std::array<QRadioButton*, 3> m_rbType{};
    std::array<QRadioButton*, 2> m_rbTextType{};
    std::unique_ptr<WindowBuilder> m_build;
    // The box's text as it was shown, and the area's text right after, to give
    // back the text unchanged when it was not edited.
    QString m_textShown;
    QString m_rawTextShown;
    // The box's font when no row of the font popup has its name: kept on OK
    // unless a font is picked.
    bool m_keepUnlistedFont = false;
    // The window's own menu bar and its height above the content area; none
    // where the platform's menu bar is global.
    QMenuBar* m_menuBar = nullptr;
    int32_t m_contentTop = 0;
};
