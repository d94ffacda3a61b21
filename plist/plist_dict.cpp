/*
 * Implements the nodes of a property-list tree: each plistDict keeps its entries' types and text
 * values in maps keyed by entry name, with a child node for each dict or array entry, a raw
 * pointer to its parent and a pointer to the owning document, which receives error reports. An
 * array is a node whose keys are the decimal positions "0", "1" and so on, kept contiguous by
 * renumbering after a removal. A cursor (currentIndex and eof) walks the keys in order and drives
 * the copy below. The destructor, setDocumentTree and copyEntry work through explicit lists rather
 * than recursion, and many operations clear the document's error before setting it again on
 * failure.
 */
#include "plist/plist_dict.h"

#include "model/dialogs.h"
#include "model/misc.h"
#include "platform/coop.h"
#include "plist/plist.h"

namespace {
// A numeric character reference at the start of the text ("&#229;" or
// "&#xE5;") appended as its character; answers the reference's length, 0 when
// the text does not begin with one that names a character.
qsizetype appendCharacterReference(QStringView text, QString& to) {
    // For "&#xE5;rest": hex is true, the digits start at 3, the ';' is at 5, "E5" gives 0xE5, and
    // the answer is 6, the length consumed.
    if (!text.startsWith(QLatin1String("&#"))) return 0;
    const bool hex =
        text.size() > 2 && (text.at(2) == QLatin1Char('x') || text.at(2) == QLatin1Char('X'));
    const qsizetype digitsStart = hex ? 3 : 2;
    const qsizetype end = text.indexOf(QLatin1Char(';'), digitsStart);
    // Eight hexadecimal digits are more than any character needs.
    if (end <= digitsStart || end - digitsStart > 8) return 0;
    // An absent ';' gives -1 and "&#;" gives no digits; both fail the check above, and the text is
    // then kept as it stands.
    bool ok = false;
    const uint code = text.mid(digitsStart, end - digitsStart).toUInt(&ok, hex ? 16 : 10);
    // Only the character values that XML allows are decoded; 0 or a lone surrogate such as 0xD800
    // is left as literal text.
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                         (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                         (code >= 0x10000 && code <= 0x10FFFF);
    if (!ok || !allowed) return 0;
    const char32_t character = code;
    to += QString::fromUcs4(&character, 1);
    return end + 1;
}
} // namespace

plistDict::plistDict() = default;

plistDict::~plistDict() {
    // The subtree is taken apart level by level rather than by nested
    // destructors, so that a deep tree cannot exhaust the stack. A child that
    // someone else still holds must not point back at its released parent.
    QList<std::shared_ptr<plistDict>> pending = takeChildren();
    while (!pending.isEmpty()) {
        std::shared_ptr<plistDict> node = pending.takeLast();
        // A node still held elsewhere keeps its children; only a node whose last reference is this
        // list is emptied, and it is then released at the end of the iteration.
        if (node.use_count() == 1) pending += node->takeChildren();
    }
}

QList<std::shared_ptr<plistDict>> plistDict::takeChildren() {
    QList<std::shared_ptr<plistDict>> taken;
    taken.reserve(children.count());
    for (int i = 0; i < children.count(); ++i) {
        std::shared_ptr<plistDict> node = children.valueAt(i);
        // The parent link is cleared only where it still names this node.
        if (node && node->parent == this) node->parent = nullptr;
        if (node) taken.append(std::move(node));
    }
    children.clear();
    return taken;
}

// --- Data model and navigation

int32_t plistDict::count() const {
    // Every entry has a type, containers included, so the number of types is the number of
    // entries.
    return types.count();
}

bool plistDict::Exists(const QString& key) const {
    return types.contains(key);
}

QString plistDict::GetType(const QString& key) const {
    return types.value(key);
}

std::shared_ptr<plistDict> plistDict::index(int32_t position) const {
    // Array elements are keyed by their position, so index(2) looks up the child under "2"; a
    // scalar element has no child and gives null.
    return children.value(QString::number(position));
}

void plistDict::MoveFirst() {
    currentIndex = 0;
    eof = false;
}

// Passing the last key sets eof and rewinds to 0, so a loop on eof visits each key once.
void plistDict::MoveNext() {
    ++currentIndex;
    if (currentIndex > count() - 1) {
        currentIndex = 0;
        eof = true;
    }
}

void plistDict::MoveLast() {
    // On an empty node this is -1, which CurrentKey then treats as the end.
    currentIndex = count() - 1;
}

QString plistDict::CurrentKey() {
    // MoveFirst does not check for an empty node; this check does, so on an empty node the first
    // CurrentKey sets eof.
    if (currentIndex < 0 || currentIndex > count() - 1) {
        eof = true;
        currentIndex = 0;
        return QString();
    }
    return types.keyAt(currentIndex);
}

QString plistDict::AbsolutePath() {
    // Rebuilt on each call: for "b" under "a" under the root, path starts as ":b", BuildPath
    // gathers "a" then "root", and the answer is ":root:a:b".
    path = QLatin1Char(':') + name;
    BuildPath(parent);
    return path;
}

void plistDict::BuildPath(plistDict* ancestor) {
    // The names are gathered first and joined once, so that a deep node's path
    // takes time in proportion to its length.
    QStringList names;
    for (; ancestor; ancestor = ancestor->parent) {
        // The walk stops at the first ancestor named "root", so anything above it is left out of
        // the path.
        if (misc::sameText(ancestor->name, QStringLiteral("root"))) {
            names.append(QStringLiteral("root"));
            break;
        }
        names.append(ancestor->name);
    }
    QString above;
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        above += QLatin1Char(':') + names.at(i);
    path.prepend(above);
}

void plistDict::SetError(bool failed, const QString& message) {
    // A node not bound to a document reports nothing.
    if (!rootClass) return;
    rootClass->error = failed;
    rootClass->errorMessage = message;
    if (failed && rootClass->debug) dialogs::DisplayDialog(QString(), message);
}

bool plistDict::CheckArray() {
    SetError(false, QString());
    if (isArray) return true;
    SetError(true, name + QStringLiteral(" is not an array"));
    return false;
}

// Answers 1 for a matching type, 2 for a missing key and 0 for a mismatch; only the mismatch sets
// an error.
int32_t plistDict::CheckType(const QString& key, const QString& type) {
    SetError(false, QString());
    if (!types.contains(key)) return 2;
    const QString held = types.value(key);
    if (misc::sameText(held, type)) return 1;
    SetError(true, QStringLiteral("Type Mismatch: ") + key + QStringLiteral(" is a ") + held);
    return 0;
}

bool plistDict::TypeOK(const QString& key) {
    const QString type = types.value(key);
    // Scalar types and an absent key, whose type is empty, pass; only dict and array are refused.
    if (!isContainerType(type)) return true;
    SetError(true, QStringLiteral("Illegal Type: ") + key + QStringLiteral(" is a ") + type);
    return false;
}

QString plistDict::BracketsToCode(const QString& text) {
    QString coded;
    coded.reserve(text.size());
    for (const QChar c : text) {
        // The ampersand is coded as well as the brackets, so CodeToBrackets gives the text back:
        // "a<b&c" becomes "a&lt;b&amp;c".
        if (c == QLatin1Char('&'))
            coded += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            coded += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            coded += QStringLiteral("&gt;");
        else
            coded += c;
    }
    return coded;
}

QString plistDict::CodeToBrackets(const QString& text) {
    static const std::pair<QString, QChar> entities[] = {
        {QStringLiteral("&lt;"), QLatin1Char('<')},    {QStringLiteral("&gt;"), QLatin1Char('>')},
        {QStringLiteral("&amp;"), QLatin1Char('&')},   {QStringLiteral("&quot;"), QLatin1Char('"')},
        {QStringLiteral("&apos;"), QLatin1Char('\'')},
    };
    if (!text.contains(QLatin1Char('&'))) return text;
    // One pass, so that "&amp;lt;" gives "&lt;" and not "<".
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool decoded = false;
        if (text.at(i) == QLatin1Char('&')) {
            for (const auto& [entity, character] : entities) {
                if (QStringView(text).mid(i).startsWith(entity)) {
                    plain += character;
                    i += entity.size();
                    decoded = true;
                    break;
                }
            }
            if (!decoded) {
                const qsizetype length = appendCharacterReference(QStringView(text).mid(i), plain);
                decoded = length > 0;
                i += length;
            }
        }
        // An ampersand that starts no known entity or character reference is kept as it stands, so
        // "&nbsp;" stays as it is.
        if (!decoded) plain += text.at(i++);
    }
    return plain;
}

QString plistDict::StripAll(const QString& text) {
    // Only leading characters below 32, such as tabs and line breaks, are dropped; spaces and
    // anything at the end stay.
    qsizetype start = 0;
    while (start < text.size() && text.at(start).unicode() < 32)
        ++start;
    return text.mid(start);
}

QString plistDict::MakeTwo(int32_t value) {
    // Pads 0 to 9 with a leading zero: 7 gives "07" and 12 gives "12".
    return value <= 9 ? QLatin1Char('0') + QString::number(value) : QString::number(value);
}

bool plistDict::isContainerType(const QString& type) {
    return misc::sameText(type, QStringLiteral("dict")) ||
           misc::sameText(type, QStringLiteral("array"));
}

void plistDict::setDocumentTree(plist* document) {
    // A work list, as in the destructor, so that a deep tree is rebound without nested calls.
    QList<plistDict*> pending{this};
    while (!pending.isEmpty()) {
        plistDict* node = pending.takeLast();
        node->rootClass = document;
        for (int i = 0; i < node->children.count(); ++i)
            pending.append(node->children.valueAt(i).get());
    }
}

// --- Structure edits

std::shared_ptr<plistDict> plistDict::makeChild(const QString& key, bool childIsArray) {
    // The new node shares this node's document, so its errors go to the same place; a child
    // already under the key is replaced in children.
    auto node = std::make_shared<plistDict>();
    node->name = key;
    node->isArray = childIsArray;
    node->parent = this;
    node->rootClass = rootClass;
    children.set(key, node);
    return node;
}

bool plistDict::addContainer(const QString& key, bool childIsArray, const QString& heldMessage) {
    SetError(false, QString());
    // The key is checked in types, so a scalar held under the name blocks the container as well.
    if (types.contains(key)) {
        SetError(true, heldMessage + key + QStringLiteral(" already exists"));
        return false;
    }
    types.set(key, childIsArray ? QStringLiteral("array") : QStringLiteral("dict"));
    makeChild(key, childIsArray);
    searched.set(key, false);
    return true;
}

void plistDict::AddChild(const QString& key) {
    addContainer(key, false, QStringLiteral("Child exists: "));
}

bool plistDict::AddArray(const QString& key) {
    return addContainer(key, true, QStringLiteral("Array exists: "));
}

bool plistDict::appendContainer(bool childIsArray) {
    if (!CheckArray()) return false;
    // The next position is the current count: an array holding "0" to "2" gets "3"; indexOf keeps
    // it for copyTarget to find the new element.
    indexOf = count();
    const QString key = QString::number(indexOf);
    // A key written into the array by a setter may hold the next number already.
    if (types.contains(key)) removeKey(key);
    types.set(key, childIsArray ? QStringLiteral("array") : QStringLiteral("dict"));
    makeChild(key, childIsArray);
    return true;
}

void plistDict::AppendDict() {
    appendContainer(false);
}

void plistDict::AppendArray() {
    appendContainer(true);
}

std::shared_ptr<plistDict> plistDict::child(const QString& key) {
    // When no child exists one is made through AddChild, which refuses a key already in types, so
    // a scalar key gives back null with the error set.
    if (std::shared_ptr<plistDict> node = children.value(key)) return node;
    AddChild(key);
    return children.value(key);
}

void plistDict::Copy(const QString& key, plistDict* destination) {
    Move(key, destination, false, QString());
}

void plistDict::Move(const QString& key, plistDict* destination) {
    Move(key, destination, true, QString());
}

bool plistDict::isInside(const plistDict* ancestor) const {
    for (const plistDict* node = this; node; node = node->parent)
        if (node == ancestor) return true;
    return false;
}

void plistDict::Move(const QString& key, plistDict* destination, bool removeSource,
                     const QString& newName) {
    SetError(false, QString());
    if (!destination) {
        SetError(true, QStringLiteral("Destination is nil"));
        return;
    }
    if (!Exists(key)) {
        SetError(true, QStringLiteral("Source does not exist."));
        return;
    }
    const QString targetName = newName.isEmpty() ? key : newName;
    // Moving an entry onto itself would copy nothing and then delete it.
    if (destination == this && !isArray && misc::sameText(targetName, key)) return;
    // The source is removed only after the copy succeeds, so a failed move leaves it in place.
    if (copyEntry(key, destination, targetName) && removeSource) Remove(key);
}

// The container that receives a copy: a new element of an array destination,
// or the child of the target name in a dict destination (a container already
// held under that name receives the elements).
std::shared_ptr<plistDict> plistDict::copyTarget(plistDict* destination, bool containerIsArray,
                                                 const QString& targetName) {
    // In an array destination the target name is not used; the copy becomes the next element,
    // found by the position that appendContainer stored in indexOf.
    if (destination->isArray) {
        if (!destination->appendContainer(containerIsArray)) return nullptr;
        return destination->children.value(QString::number(destination->indexOf));
    }
    // When the name is held already, AddArray or AddChild only sets an error and child() hands
    // back what is there: a container receives the elements, while a scalar gives null and the
    // copy fails.
    if (containerIsArray)
        destination->AddArray(targetName);
    else
        destination->AddChild(targetName);
    return destination->child(targetName);
}

bool plistDict::copyEntry(const QString& key, plistDict* destination, const QString& targetName) {
    SetError(false, QString());
    if (!destination) {
        SetError(true, QStringLiteral("Destination is nil"));
        return false;
    }
    const QString type = types.value(key);
    if (!isContainerType(type)) return copyScalar(key, destination, targetName);

    const std::shared_ptr<plistDict> source = child(key);
    if (!source) return false;
    // A destination inside the source would become part of what is being copied.
    if (destination->isInside(source.get())) {
        SetError(true, QStringLiteral("Cannot copy ") + key + QStringLiteral(" into itself"));
        return false;
    }
    const std::shared_ptr<plistDict> target =
        copyTarget(destination, misc::sameText(type, QStringLiteral("array")), targetName);
    if (!target) return false;

    // The containers still to be copied, each with the container that receives
    // its elements: a list rather than nested calls, so that a deep tree cannot
    // exhaust the stack. Every element keeps its key, or is appended to an array.
    QList<std::pair<std::shared_ptr<plistDict>, std::shared_ptr<plistDict>>> pending{
        {source, target}};
    bool copied = true;
    QString firstFailure;
    while (!pending.isEmpty()) {
        // Pairs are taken from the end, so nested containers are copied depth-first, while each
        // container's own elements still go in key order.
        const auto [from, to] = pending.takeLast();
        from->MoveFirst();
        while (!from->eof) {
            const QString element = from->CurrentKey();
            if (from->Exists(element)) {
                const QString elementType = from->types.value(element);
                bool elementCopied;
                if (isContainerType(elementType)) {
                    std::shared_ptr<plistDict> nestedSource = from->child(element);
                    std::shared_ptr<plistDict> nestedTarget =
                        nestedSource
                            ? copyTarget(to.get(),
                                         misc::sameText(elementType, QStringLiteral("array")),
                                         element)
                            : nullptr;
                    elementCopied = nestedTarget != nullptr;
                    if (elementCopied)
                        pending.append({std::move(nestedSource), std::move(nestedTarget)});
                } else {
                    elementCopied = from->copyScalar(element, to.get(), element);
                }
                // Copying goes on after a failure so that as much as possible is copied; only the
                // first failure's message is kept, since later steps clear the error again.
                if (!elementCopied && copied) {
                    if (rootClass) firstFailure = rootClass->errorMessage;
                    copied = false;
                }
            }
            from->MoveNext();
            coopYield();
        }
    }
    // Set once more at the end, because the element copies above each cleared or replaced the
    // error.
    if (!copied)
        SetError(true, firstFailure);
    else
        SetError(false, QString());
    return copied;
}

bool plistDict::copyScalar(const QString& key, plistDict* destination, const QString& targetName) {
    const QString type = types.value(key);
    static const QStringList copiedTypes = {QStringLiteral("string"), QStringLiteral("boolean"),
                                            QStringLiteral("real"),   QStringLiteral("integer"),
                                            QStringLiteral("data"),   QStringLiteral("date")};
    QString storedType;
    // The stored type takes the list's lower-case spelling, whatever case the source held.
    for (const QString& known : copiedTypes)
        if (misc::sameText(known, type)) storedType = known;
    if (storedType.isEmpty()) {
        SetError(true, QStringLiteral("Cannot copy ") + key + QStringLiteral(" of type ") + type);
        return false;
    }
    // The held text is what every getter of the same type would give back.
    const QString text = values.value(key);
    // An array destination takes the value as its next element, whatever targetName says.
    if (destination->isArray) return destination->appendTyped(storedType, text);
    if (storedType == QLatin1String("data")) {
        destination->SetData(targetName, text);
        // SetData gives no result, so success is judged by whether the target now holds a data
        // entry.
        return misc::sameText(destination->types.value(targetName), storedType);
    }
    return destination->storeTyped(targetName, storedType, text);
}

void plistDict::Rename(const QString& oldKey, const QString& newKey) {
    SetError(false, QString());
    // Renaming is a move within this node under the new name, so an existing newKey is refused
    // before anything is copied.
    if (Exists(newKey)) {
        SetError(true, QStringLiteral("Key ") + newKey + QStringLiteral(" already exists."));
        return;
    }
    Move(oldKey, this, true, newKey);
}

void plistDict::removeChildNode(const QString& key) {
    const std::shared_ptr<plistDict> node = children.value(key);
    if (!node) return;
    children.remove(key);
    // The node is detached from this parent but stays alive for anyone still holding it.
    if (node->parent == this) node->parent = nullptr;
}

void plistDict::removeKey(const QString& key) {
    values.remove(key);
    types.remove(key);
    removeChildNode(key);
}

void plistDict::Remove(const QString& keyOrIndex) {
    if (isArray) {
        bool isNumber = false;
        // In an array a numeric key such as " 2 " is taken as a position, so the elements behind
        // it close up; any other key, or any key in a dict, is removed as it stands.
        const double position = keyOrIndex.trimmed().toDouble(&isNumber);
        if (isNumber) {
            Remove(misc::toInt32(position));
            return;
        }
    }
    removeKey(keyOrIndex);
}

void plistDict::Remove(int32_t index) {
    if (!CheckArray()) return;
    const int32_t n = count();
    // Valid positions run from 0 to count() - 1, so an empty array refuses every index.
    if (index < 0 || index > n - 1) {
        SetError(true, QStringLiteral("Subscript out of range"));
        return;
    }
    removeElement(index);
}

void plistDict::removeElement(int32_t index) {
    const int32_t n = count();
    removeKey(QString::number(index));
    // The elements behind the removed one take the numbers one lower, in place.
    for (int32_t j = index + 1; j <= n - 1; ++j) {
        const QString from = QString::number(j);
        const QString to = QString::number(j - 1);
        types.renameKey(from, to);
        values.renameKey(from, to);
        if (const std::shared_ptr<plistDict> node = children.value(from)) {
            children.renameKey(from, to);
            // The node's name follows its key, so that AbsolutePath names the new position.
            node->name = to;
        }
        coopYield();
    }
}
