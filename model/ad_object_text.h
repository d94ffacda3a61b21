#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "model/ad_object.h"

class RecordSet;
class zvPageEditor;

// The text box: the one kind of ad object that is stored, edited and generated
// (object type 1). Its plain fields can be assigned without marking the box
// dirty; the setters of its computed properties mark it.
class zvAdObjectTextData : public zvAdObject {
public:
    zvAdObjectTextData();
    // Reads a row of ad_objects (the record set stands on it).
    explicit zvAdObjectTextData(const RecordSet& row);
    // Reads a text-box property record ("Key<#br#>value" entries joined by
    // "<#nl#>") that the page editor's import script gave; the page editor
    // converts colour components and alignment names. Without a page editor
    // those entries are skipped. The box text is left to the caller.
    zvAdObjectTextData(zvPageEditor* editor, const QString& properties, int32_t setId);

    // An unsaved copy of every stored value (id and set id 0); it is dirty.
    std::shared_ptr<zvAdObject> Copy() const override;
    // Stores the box under the ad set: updates its row, or inserts one when it
    // has none. A database failure is shown and answered false.
    bool save(int32_t setId) override;
    bool saveData() override;

    // 0.0 for a text holding any of "*%-+/", else the text as a locale number.
    double calculateValue(const QString& text) const;
    // The text without "{", "}" and " pt".
    QString cleanUp(const QString& text) const;

    bool taggedText() const { return mtaggedText; }
    void setTaggedText(bool value) { setMarked(mtaggedText, value); }
    QString text() const { return mtext; }
    void setText(const QString& value) { setMarked(mtext, value); }
    bool textBold() const { return mtextBold; }
    void setTextBold(bool value) { setMarked(mtextBold, value); }
    // Text colour in percent; -1 in all four components means no colour.
    int32_t textColorC() const { return mtextColorC; }
    void setTextColorC(int32_t value) { setMarked(mtextColorC, value); }
    int32_t textColorK() const { return mtextColorK; }
    void setTextColorK(int32_t value) { setMarked(mtextColorK, value); }
    int32_t textColorM() const { return mtextColorM; }
    void setTextColorM(int32_t value) { setMarked(mtextColorM, value); }
    int32_t textColorY() const { return mtextColorY; }
    void setTextColorY(int32_t value) { setMarked(mtextColorY, value); }
    QString textFont() const { return mtextFont; }
    void setTextFont(const QString& value) { setMarked(mtextFont, value); }
    bool textItalic() const { return mtextItalic; }
    void setTextItalic(bool value) { setMarked(mtextItalic, value); }
    double textSize() const { return mtextSize; }
    void setTextSize(double value) { setMarked(mtextSize, value); }

    // Set only by the import; not stored.
    int32_t columnCount = 0;
    double gutter = 0.0;
    // 0 left, 1 centred, 2 justified, 3 right, 4 forced.
    int32_t horizontalJustification = 0;
    double insetBottom = 0.0;
    double insetLeft = 0.0;
    double insetRight = 0.0;
    // Four separate insets rather than one.
    bool insetsMulti = false;
    double insetTop = 0.0;
    double leading = 0.0;
    double outsetLeft = 0.0;
    double outsetOver = 0.0;
    double outsetRight = 0.0;
    double outsetUnder = 0.0;
    bool relativeLeading = false;
    // "none runaround", "item runaround" or "object".
    QString runaroundType;
    // Set only by the import; not stored.
    QString textColorName;
    double textColorShade = 0.0;
    double track = 0.0;
    // 0 top, 1 centred, 2 bottom.
    int32_t verticalJustification = 0;

private:
    bool saveNew();
    void readProperty(zvPageEditor* editor, const QString& key, const QString& value);

    bool mtaggedText = false;
    QString mtext;
    bool mtextBold = false;
    int32_t mtextColorC = 0;
    int32_t mtextColorK = 0;
    int32_t mtextColorM = 0;
    int32_t mtextColorY = 0;
    QString mtextFont;
    bool mtextItalic = false;
    double mtextSize = 0.0;
};
