#include "platform/standin/command_table.h"

#include "platform/standin/document_commands.h"
#include "platform/standin/text_box_commands.h"

namespace standin {

namespace {

// Group numbers count every capturing parenthesis from the left, skipping non-capturing ones. In
// the margin entry, the side is 1, the margin-preferences form 2, the optional "every page of …"
// 3, the variable 4 and the value 5, hence group(5). A mask such as group(1) | group(2) is 2 | 4 =
// 6, marking both page sizes as expressions. [^,{}]+ ends each size at the next comma or brace, so
// "page width:8.5, page height:11" splits in two. Other shadowing pairs: "to swatch (.+)" precedes
// "to (.+)", and "text inset … to \{(.+)\}" precedes the bare value.
const Command kCommands[] = {
    {"make document at beginning with properties \\{page width:([^,{}]+), page height:([^,{}]+)\\}",
     quark, Where::application, group(1) | group(2), quarkMakeDocument},
    {"open alias (.+) as alias use doc prefs yes", quark, Where::application, group(1),
     openTemplate},
    {"open alias (.+)", indesign, Where::application, group(1), openTemplate},
    {"set properties to \\{page width:([^,{}]+), page height:([^,{}]+)\\}", layout, Where::document,
     group(1) | group(2), setPageSize},
    {"set (left|right|bottom|top) of (margin preferences|\\(margin preferences\\)) of "
     "(every page of (?:master spread 1 of )?)?([A-Za-z_][A-Za-z0-9_]*) to (.+)",
     indesign, Where::application, group(5), setMargin},
    {"set properties of ([A-Za-z_][A-Za-z0-9_]*) to \\{document preferences:\\{page "
     "width:([^,{}]+), page height:([^,{}]+)\\}\\}",
     indesign, Where::application, group(2) | group(3), setDocumentPreferences},
    {"set page range of EPS export preferences of application \"Adobe InDesign CS4\" to (.+)",
     indesign, Where::document, group(1), setEpsPageRange},
    {"export format EPS type to (.+) without showing options", indesign, Where::document, group(1),
     saveEps},
    {"save to (.+)", indesign, Where::document, group(1), saveTargetDocument},
    {"save document (\\d+) to (.+)", indesign, Where::application, group(2), saveNumberedDocument},
    {"close saving no", indesign, Where::document, 0, closeTarget},
    {"save page 1 of spread 1 in (.+) EPS format ASCII EPS EPS data binary EPS with include "
     "preview",
     quark, Where::document, group(1), saveEps},
    {"save in (.+) without template", quark, Where::document, group(1), saveTargetDocument},
    {"save document (\\d+) in (.+) without template", quark, Where::application, group(2),
     saveNumberedDocument},
    {"close without saving", quark, Where::document, 0, closeTarget},
    // AppleScript's own, in any tell block.
    {"set ([A-Za-z_][A-Za-z0-9_]*) to AppleScript's text item delimiters", finder | layout,
     Where::anywhere, 0, keepDelimiters, 0},
    {"set AppleScript's text item delimiters to (.+)", finder | layout, Where::anywhere, group(1),
     setDelimiters, 0},
    // QuarkXPress text boxes.
    {"set import styles to (true|false)", quark, Where::application, 0, setImportStyles, 0},
    {"set ([A-Za-z_][A-Za-z0-9_]*) to make new text box at beginning with properties "
     "\\{bounds:\\{(.+)\\}\\}",
     quark, Where::document, 0, quarkMakeTextBox, group(2)},
    {"set every text of ([A-Za-z_][A-Za-z0-9_]*) to alias \\{(.+)\\}", quark, Where::document, 0,
     quarkImportText, group(2)},
    {"set every text of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", layout, Where::document, group(2),
     setBoxText, 0},
    {"set style of every text style range of ([A-Za-z_][A-Za-z0-9_]*) to (bold|italic|plain)",
     quark, Where::document, 0, setStyle, 0},
    {"set size of every text style range of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark,
     Where::document, group(2), setBoxSize, 0},
    {"make new color spec at beginning with properties \\{name:(.+), CMYK color "
     "value:\\{(.+)\\}\\}",
     quark, Where::document, group(1), quarkMakeColorSpec, group(2)},
    {"set color of every text style range of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark,
     Where::document, group(2), setBoxTextColor, 0},
    {"set shade of every text style range of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark,
     Where::document, group(2), setBoxTextShade, 0},
    {"set font of every text style range of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark,
     Where::document, group(2), setBoxFont, 0},
    {"set track of every text of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document,
     group(2), acceptBoxSetting, 0},
    {"set relative leading of every paragraph of ([A-Za-z_][A-Za-z0-9_]*) to (true|false)", quark,
     Where::document, 0, setRelativeLeading, 0},
    {"copy \\(coerce (.+) to leading units\\) to ([A-Za-z_][A-Za-z0-9_]*)", quark, Where::document,
     group(1), coerceLeading, 0},
    {"set leading of every paragraph of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document,
     group(2), setBoxLeading, 0},
    {"set vertical justification of ([A-Za-z_][A-Za-z0-9_]*) to (top justified|centered|bottom "
     "justified)",
     quark, Where::document, 0, acceptBoxSetting, 0},
    {"set runaround of ([A-Za-z_][A-Za-z0-9_]*) to (item runaround|none runaround)", quark,
     Where::document, 0, acceptBoxSetting, 0},
    {"set text outset of ([A-Za-z_][A-Za-z0-9_]*) to \\{(.+)\\}", quark, Where::document, 0,
     acceptBoxSetting, group(2)},
    {"set multiple insets of ([A-Za-z_][A-Za-z0-9_]*) to (true|false)", quark, Where::document, 0,
     acceptBoxSetting, 0},
    {"set text inset of ([A-Za-z_][A-Za-z0-9_]*) to \\{(.+)\\}", quark, Where::document, 0,
     acceptBoxSetting, group(2)},
    {"set text inset of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     acceptBoxSetting, 0},
    {"set justification of every story of ([A-Za-z_][A-Za-z0-9_]*) to (left "
     "justified|centered|fully justified|right justified|force)",
     quark, Where::document, 0, acceptBoxSetting, 0},
    {"set color of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     setFillColor, 0},
    {"set shade of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     setFillShade, 0},
    {"set width of frame of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     setFrameWidth, 0},
    {"set color of frame of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     setFrameColor, 0},
    {"set shade of frame of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", quark, Where::document, group(2),
     setFrameShade, 0},
    // InDesign text frames; a swatch named after "swatch" is read before any other value.
    {"set ([A-Za-z_][A-Za-z0-9_]*) to make text frame with properties \\{geometric "
     "bounds:\\{(.+)\\}\\}",
     indesign, Where::document, 0, indesignMakeTextFrame, group(2)},
    {"tell ([A-Za-z_][A-Za-z0-9_]*) to place (.+) as alias", indesign, Where::document, group(2),
     indesignPlaceText, 0},
    {"set ([A-Za-z_][A-Za-z0-9_]*) to parent story of properties of ([A-Za-z_][A-Za-z0-9_]*)",
     indesign, Where::document, 0, referToStory, 0},
    {"set point size of every character of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign,
     Where::document, group(2), setStorySize, 0},
    {"set applied font of paragraph 1 of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign,
     Where::document, group(2), setStoryFont, 0},
    {"set leading of paragraph 1 of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign, Where::document,
     group(2), setStoryLeading, 0},
    {"set tracking of every character of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign,
     Where::document, group(2), acceptStorySetting, 0},
    {"set ([A-Za-z_][A-Za-z0-9_]*) to make new color at beginning with properties \\{space:CMYK, "
     "name:(.+), color value:\\{(.+)\\}, model:process\\}",
     indesign, Where::document, group(2), indesignMakeColor, group(3)},
    {"set fill color of every character of ([A-Za-z_][A-Za-z0-9_]*) to swatch (.+)", indesign,
     Where::document, group(2), setStoryTextColor, 0},
    {"set fill color of every character of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign,
     Where::document, group(2), setStoryTextColor, 0},
    {"set justification of every paragraph of ([A-Za-z_][A-Za-z0-9_]*) to (left align|center "
     "align|left justified|right align|fully justified)",
     indesign, Where::document, 0, acceptStorySetting, 0},
    {"set fill color of ([A-Za-z_][A-Za-z0-9_]*)\\s+to swatch (.+)", indesign, Where::document,
     group(2), setFillColor, 0},
    {"set fill color of ([A-Za-z_][A-Za-z0-9_]*)\\s+to (.+)", indesign, Where::document, group(2),
     setFillColor, 0},
    {"set stroke color of ([A-Za-z_][A-Za-z0-9_]*)\\s+to swatch (.+)", indesign, Where::document,
     group(2), setFrameColor, 0},
    {"set stroke color of ([A-Za-z_][A-Za-z0-9_]*)\\s+to (.+)", indesign, Where::document, group(2),
     setFrameColor, 0},
    {"set stroke alignment of ([A-Za-z_][A-Za-z0-9_]*) to (inside alignment|center "
     "alignment|outside alignment)",
     indesign, Where::document, 0, acceptBoxSetting, 0},
    {"set stroke weight of ([A-Za-z_][A-Za-z0-9_]*) to (.+)", indesign, Where::document, group(2),
     setFrameWidth, 0},
    {"set inset spacing of text frame preferences of ([A-Za-z_][A-Za-z0-9_]*) to \\{(.+)\\}",
     indesign, Where::document, 0, acceptBoxSetting, group(2)},
    {"set vertical justification of text frame preferences of ([A-Za-z_][A-Za-z0-9_]*) to (top "
     "align|center align|bottom align|justify align)",
     indesign, Where::document, 0, acceptBoxSetting, 0},
    {"set ([A-Za-z_][A-Za-z0-9_]*) to text wrap preferences of ([A-Za-z_][A-Za-z0-9_]*)", indesign,
     Where::document, 0, referToWrap, 0},
    {"set text wrap mode of ([A-Za-z_][A-Za-z0-9_]*) to (none|bounding box text wrap|contour|jump "
     "object text wrap|next column text wrap)",
     indesign, Where::document, 0, acceptWrapSetting, 0},
    {"set text wrap offset of ([A-Za-z_][A-Za-z0-9_]*) to \\{(.+)\\}", indesign, Where::document, 0,
     acceptWrapSetting, group(2)},
};

} // namespace

// The array converts to a span over all its entries without copying. Since the array has static
// storage, the span stays valid for the whole run. Entries that give no sixth value take
// listGroups 0 from the member's default, so none of their groups is read as a list.
std::span<const Command> commandTable() {
    return kCommands;
}

} // namespace standin
