#include "generation/ad_set_check.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <optional>

#include "generation/page_editor_factory.h"
#include "generation/set_check_ads.h"
#include "generation/set_check_names.h"
#include "model/ad_object_set.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "model/misc.h"

namespace adsetcheck {
namespace {
using namespace masks;

// What OK asks to be filled in, as a stored set holds it.
std::optional<Fault> missingField(const zvAdObjectSet& set) {
    if (set.nameMask.isEmpty()) return fault(Field::NameMask, lang::kDIALOG_NO_NAMEMASK());
    if (set.name.isEmpty()) return fault(Field::Name, lang::kDIALOG_NO_NAME());
    if (set.path.isEmpty()) return fault(Field::TargetPath, lang::kDIALOG_NO_PATH());
    if (!set.createAd && !set.createDocument)
        return fault(Field::CreateAd, lang::kDIALOG_NO_MODE());
    return std::nullopt;
}

// A number for the user: the locale's decimal mark, no grouping.
QString shownNumber(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

// The layout application of an editor type and its largest page.
struct Application {
    QString name;
    int inches;
};

std::optional<Application> applicationOf(const QString& editorType) {
    // Product names, the same in every language.
    if (misc::sameText(editorType, pageeditors::kQuarkXPress))
        return Application{QStringLiteral("QuarkXPress"), 224};
    if (misc::sameText(editorType, pageeditors::kInDesign))
        return Application{QStringLiteral("InDesign"), 216};
    return std::nullopt;
}

// The bound of a set whose editor type names no application (OK keeps such a
// type): the largest page that any of them makes.
Application anyApplication() {
    const int inches = std::max(applicationOf(pageeditors::kQuarkXPress)->inches,
                                applicationOf(pageeditors::kInDesign)->inches);
    return {lang::kDIALOG_ANY_PAGE_EDITOR(), inches};
}

// Heights and widths that make a page: above 0, the heights in order, and none
// larger than the application's largest page, in millimetres whatever unit the
// set names, since the run makes its pages in millimetres. Widths are judged
// as the set stores them, in whole thousandths, so that OK accepts what the
// run accepts. The bound keeps the heights a check goes through few.
std::optional<Fault> unfitSizes(const zvAdObjectSet& set, const Application& application) {
    if (set.minHeight <= 0) return fault(Field::MinHeight, lang::kDIALOG_HEIGHT_NOT_POSITIVE());
    if (set.maxHeight <= 0) return fault(Field::MaxHeight, lang::kDIALOG_HEIGHT_NOT_POSITIVE());
    if (set.minHeight > set.maxHeight)
        return fault(Field::MinHeight,
                     lang::kDIALOG_MIN_ABOVE_MAX().arg(misc::stringValue(set.minHeight),
                                                       misc::stringValue(set.maxHeight)));
    // 254 / 10 gives the millimetres as the nearest double, as a typed width reads.
    const double largest = application.inches * 254 / 10.0;
    const QString limit = lang::kDIALOG_PAGE_LIMIT_MILLIMETRES().arg(
        shownNumber(largest), shownNumber(application.inches));
    if (set.maxHeight > largest)
        return fault(Field::MaxHeight,
                     lang::kDIALOG_HEIGHT_ABOVE_PAGE().arg(misc::stringValue(set.maxHeight),
                                                           application.name, limit));
    for (qsizetype row = 0; row < set.adWidths.size(); ++row) {
        const double width = zvAdObjectSet::storedWidth(set.adWidths.at(row));
        QString message;
        if (!(width > 0))
            message = lang::kDIALOG_WIDTH_NOT_POSITIVE().arg(misc::format3(width));
        else if (width > largest)
            message =
                lang::kDIALOG_WIDTH_ABOVE_PAGE().arg(misc::format3(width), application.name, limit);
        if (!message.isEmpty()) return Fault{Field::Widths, message, row};
    }
    return std::nullopt;
}

QString comparablePath(const QString& path) {
    const QFileInfo item(path);
    const QString canonical = item.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(item.absoluteFilePath()) : canonical;
}

// Whether the folder is one that ads of the set are saved in: the target
// folder, or a sub-folder of it that the folder mask names.
bool isAdFolder(const zvAdObjectSet& set, const Ads& ads, const QString& target,
                const QString& folder) {
    if (!set.usefolders) return folder == target;
    const QFileInfo item(folder);
    return comparablePath(item.path()) == target &&
           ads.folder().gives(composed(item.fileName()), set.adWidths.size(), set.minHeight,
                              set.maxHeight);
}

std::optional<Fault> sharedHotFolder(const zvAdObjectSet& set, const Ads& ads) {
    if (set.converter <= 0) return std::nullopt;
    // A relative folder would be taken from wherever the program was started.
    if (!QDir::isAbsolutePath(set.proscriptInFolder))
        return fault(Field::InFolder, lang::kDIALOG_HOT_FOLDERS_NOT_ABSOLUTE());
    if (!QDir::isAbsolutePath(set.proscriptOutFolder))
        return fault(Field::OutFolder, lang::kDIALOG_HOT_FOLDERS_NOT_ABSOLUTE());
    const QString in = comparablePath(set.proscriptInFolder);
    const QString out = comparablePath(set.proscriptOutFolder);
    if (in == out) return fault(Field::OutFolder, lang::kDIALOG_HOT_FOLDERS_NOT_APART());
    if (!ads.any()) return std::nullopt;
    const QString target = comparablePath(set.path);
    if (isAdFolder(set, ads, target, in))
        return fault(Field::InFolder, lang::kDIALOG_HOT_FOLDERS_NOT_APART());
    if (isAdFolder(set, ads, target, out))
        return fault(Field::OutFolder, lang::kDIALOG_HOT_FOLDERS_NOT_APART());
    return std::nullopt;
}

Fault checkSet(const zvAdObjectSet& set, const QString& templatePath, bool keepUnknownEditor) {
    if (auto found = missingField(set)) return *found;
    const std::optional<Application> application = applicationOf(set.editorType);
    if (!application && !keepUnknownEditor)
        return fault(Field::Editor, lang::kDIALOG_RUN_NO_EDITOR().arg(set.editorType));
    if (auto found = unfitSizes(set, application.value_or(anyApplication()))) return *found;
    const Ads ads(set);
    if (auto found = unfitTexts(set, templatePath, ads)) return *found;
    if (const auto place = ads.collision())
        return fault(Field::NameMask, lang::kDIALOG_MASKS_SAME_PATH().arg(*place));
    if (auto found = sharedHotFolder(set, ads)) return *found;
    if (auto found = unnamedOutput(set, ads)) return *found;
    if (auto found = outputMeets(set, ads)) return *found;
    return {};
}

} // namespace

Fault check(const zvAdObjectSet& set) {
    return checkSet(set, set.templatePath, false);
}

Fault checkAtOk(const zvAdObjectSet& set, const QString& templatePath) {
    return checkSet(set, templatePath, true);
}

bool checkBeforeRun(const zvAdObjectSet& set) {
    Fault found = check(set);
    // A set without widths makes nothing: that is no run that worked.
    if (!found.failed() && set.adWidths.isEmpty())
        found = {Field::Widths, lang::kDIALOG_NO_WIDTHS()};
    if (!found.failed()) return true;
    dialogs::DisplayDialog(QString(), lang::kDIALOG_SET_SKIPPED().arg(set.name, found.message));
    return false;
}

} // namespace adsetcheck