/*
 * Two helpers for tests that compare text boxes. fieldsOf turns a box into an ordered list of
 * "name=value" strings, so one list compare checks every listed field and a failure names the
 * field that differs. fullySetBox builds a box with each of those fields set. A test usually takes
 * fieldsOf of a box before the window edits it, then compares again afterwards to show that
 * nothing changed.
 */
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <memory>

#include "model/ad_object_text.h"

// Every field of a text box, for comparing boxes field by field.
inline QStringList fieldsOf(const zvAdObjectTextData& box) {
    // 17 significant digits print each double distinctly, so values that differ only in their last
    // bits give different strings. QString::number's default of 6 digits would let 12.34 and
    // 12.3400001 compare equal.
    auto number = [](double value) { return QString::number(value, 'g', 17); };
    // The entries are in a fixed order, so two lists are equal only when each field matches its
    // counterpart. X, Y, Width and Height are appended as they are because they are held as text.
    return {
        "X=" + box.X(),
        "Y=" + box.Y(),
        "Width=" + box.Width(),
        "Height=" + box.Height(),
        "backgroundC=" + number(box.backgroundColorC()),
        "backgroundM=" + number(box.backgroundColorM()),
        "backgroundY=" + number(box.backgroundColorY()),
        "backgroundK=" + number(box.backgroundColorK()),
        "backgroundShade=" + number(box.backGroundColorShade),
        "frameC=" + number(box.frameColorC()),
        "frameM=" + number(box.frameColorM()),
        "frameY=" + number(box.frameColorY()),
        "frameK=" + number(box.frameColorK()),
        "frameShade=" + number(box.FrameColorShade),
        "frameWidth=" + number(box.frameWIdth()),
        "tagged=" + QString::number(box.taggedText()),
        "text=" + box.text(),
        "font=" + box.textFont(),
        "size=" + number(box.textSize()),
        "bold=" + QString::number(box.textBold()),
        "italic=" + QString::number(box.textItalic()),
        "textC=" + QString::number(box.textColorC()),
        "textM=" + QString::number(box.textColorM()),
        "textY=" + QString::number(box.textColorY()),
        "textK=" + QString::number(box.textColorK()),
        "textShade=" + number(box.textColorShade),
        "hjust=" + QString::number(box.horizontalJustification),
        "vjust=" + QString::number(box.verticalJustification),
        "leading=" + number(box.leading),
        "relative=" + QString::number(box.relativeLeading),
        "track=" + number(box.track),
        "runaround=" + box.runaroundType,
        "outsetLeft=" + number(box.outsetLeft),
        "outsetOver=" + number(box.outsetOver),
        "outsetRight=" + number(box.outsetRight),
        "outsetUnder=" + number(box.outsetUnder),
        "insetsMulti=" + QString::number(box.insetsMulti),
        "insetTop=" + number(box.insetTop),
        "insetLeft=" + number(box.insetLeft),
        "insetRight=" + number(box.insetRight),
        "insetBottom=" + number(box.insetBottom),
        "columns=" + QString::number(box.columnCount),
        "gutter=" + number(box.gutter),
        "textColorName=" + box.textColorName,
        "opacity=" + number(box.boxOpacity),
        "rotation=" + number(box.boxRotation),
        "corner=" + number(box.cornerRadius),
        "id=" + QString::number(box.getId()),
        "set=" + QString::number(box.getAdSetId()),
    };
}

// A box with every field set, each to a value the window shows without loss.
inline std::shared_ptr<zvAdObjectTextData> fullySetBox() {
    // Returned as a shared_ptr because the editor's updateObject takes one.
    auto box = std::make_shared<zvAdObjectTextData>();
    // The four position and size fields get text of different forms: a whole number, a percent, a
    // comma decimal and a point decimal.
    box->setX("10");
    box->setY("20%");
    box->setWidth("30,5");
    box->setHeight("40.25");
    box->setBackgroundColorC(10);
    box->setBackgroundColorM(20);
    box->setBackgroundColorY(30);
    box->setBackgroundColorK(-1);
    box->backGroundColorShade = 55.5;
    box->setFrameColorC(5);
    box->setFrameColorM(6);
    box->setFrameColorY(7);
    box->setFrameColorK(8);
    box->FrameColorShade = 12.34;
    box->setFrameWIdth(0.75);
    // Mixes a lone \r, a \r\n pair, a no-break space (U+00A0), a trailing \n and a non-ASCII
    // letter, so a round trip through the text area has to keep each kind of break and space.
    box->setText(QString("Första\rrad\r\nandra") + QChar(0xA0) + "sista\n");
    box->setTextFont("helvetica neue");
    box->setTextSize(12.5);
    box->setTextBold(true);
    box->setTextItalic(true);
    box->setTextColorC(-1);
    box->setTextColorM(20);
    box->setTextColorY(30);
    box->setTextColorK(40);
    box->textColorShade = 33.33;
    box->horizontalJustification = 3;
    box->verticalJustification = 2;
    // Values such as 14.125, 1.125 and 3.375 are sums of powers of two, so a double holds them
    // exactly.
    box->leading = 14.125;
    box->relativeLeading = true;
    box->track = -10.5;
    box->runaroundType = "item runaround";
    // The four outsets differ from each other, and so do the four insets below, so a swapped pair
    // shows up in fieldsOf.
    box->outsetLeft = 1.25;
    box->outsetOver = 2.5;
    box->outsetRight = 3.75;
    box->outsetUnder = 4;
    box->insetsMulti = true;
    box->insetTop = 1.125;
    box->insetLeft = 2.25;
    box->insetRight = 3.375;
    box->insetBottom = 4.5;
    box->columnCount = 2;
    box->gutter = 3.5;
    // A non-ASCII colour name tests that the name is carried without loss.
    box->textColorName = "Röd";
    box->boxOpacity = 80;
    box->boxRotation = 15;
    box->cornerRadius = 2;
    // The id and the set id differ, so if the two were swapped the compare would show it.
    box->setId(7);
    box->setAdSetId(3);
    return box;
}
