#include "plist/plist_dict.h"

#include "model/dialogs.h"
#include "model/misc.h"
#include "platform/coop.h"
#include "plist/plist.h"

namespace {
bool sameText(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }
} // namespace

plistDict::plistDict() = default;

plistDict::~plistDict() {
    // A child that someone else still holds must not point back at this node.
    for (const auto& node : children)
        if (node && node->parent == this) node->parent = nullptr;
}

// --- Data model and navigation

int32_t plistDict::count() const { return types.count(); }

bool plistDict::Exists(const QString& key) const { return types.contains(key); }

QString plistDict::GetType(const QString& key) const { return types.value(key); }

std::shared_ptr<plistDict> plistDict::index(int32_t position) const {
    const int at = childPosition(QString::number(position));
    return at < 0 ? nullptr : children.at(at);
}

void plistDict::MoveFirst() {
    currentIndex = 0;
    eof = false;
}

void plistDict::MoveNext() {
    ++currentIndex;
    if (currentIndex > count() - 1) {
        currentIndex = 0;
        eof = true;
    }
}

void plistDict::MoveLast() { currentIndex = count() - 1; }

QString plistDict::CurrentKey() {
    if (currentIndex < 0 || currentIndex > count() - 1) {
        eof = true;
        currentIndex = 0;
        return QString();
    }
    return types.keyAt(currentIndex);
}

QString plistDict::AbsolutePath() {
    path = QLatin1Char(':') + name;
    BuildPath(parent);
    return path;
}

void plistDict::BuildPath(plistDict* ancestor) {
    for (; ancestor; ancestor = ancestor->parent) {
        if (sameText(ancestor->name, QStringLiteral("root"))) {
            path.prepend(QStringLiteral(":root"));
            return;
        }
        path.prepend(QLatin1Char(':') + ancestor->name);
    }
}

void plistDict::SetError(bool failed, const QString& message) {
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

int32_t plistDict::CheckType(const QString& key, const QString& type) {
    SetError(false, QString());
    if (!types.contains(key)) return 2;
    const QString held = types.value(key);
    if (sameText(held, type)) return 1;
    SetError(true, QStringLiteral("Type Mismatch: ") + key + QStringLiteral(" is a ") + held);
    return 0;
}

bool plistDict::TypeOK(const QString& key) {
    const QString type = types.value(key);
    if (!isContainerType(type)) return true;
    SetError(true, QStringLiteral("Illegal Type: ") + key + QStringLiteral(" is a ") + type);
    return false;
}

QString plistDict::BracketsToCode(const QString& text) {
    QString coded;
    coded.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&')) coded += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<')) coded += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>')) coded += QStringLiteral("&gt;");
        else coded += c;
    }
    return coded;
}

QString plistDict::CodeToBrackets(const QString& text) {
    static const std::pair<QString, QChar> entities[] = {
        {QStringLiteral("&lt;"), QLatin1Char('<')},   {QStringLiteral("&gt;"), QLatin1Char('>')},
        {QStringLiteral("&amp;"), QLatin1Char('&')},  {QStringLiteral("&quot;"), QLatin1Char('"')},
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
        }
        if (!decoded) plain += text.at(i++);
    }
    return plain;
}

QString plistDict::StripAll(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text.at(start).unicode() < 32) ++start;
    return text.mid(start);
}

QString plistDict::MakeTwo(int32_t value) {
    return value <= 9 ? QLatin1Char('0') + QString::number(value) : QString::number(value);
}

bool plistDict::isContainerType(const QString& type) {
    return sameText(type, QStringLiteral("dict")) || sameText(type, QStringLiteral("array"));
}

int plistDict::childPosition(const QString& key) const {
    for (qsizetype i = 0; i < childrenNames.size(); ++i)
        if (sameText(childrenNames.at(i), key)) return static_cast<int>(i);
    return -1;
}

void plistDict::setDocumentTree(plist* document) {
    rootClass = document;
    for (const auto& node : children) node->setDocumentTree(document);
}

// --- Structure edits

std::shared_ptr<plistDict> plistDict::makeChild(const QString& key, bool childIsArray) {
    auto node = std::make_shared<plistDict>();
    node->name = key;
    node->isArray = childIsArray;
    node->parent = this;
    node->rootClass = rootClass;
    childrenNames.append(key);
    children.append(node);
    return node;
}

bool plistDict::addContainer(const QString& key, bool childIsArray, const QString& heldMessage) {
    SetError(false, QString());
    if (types.contains(key)) {
        SetError(true, heldMessage + key + QStringLiteral(" already exists"));
        return false;
    }
    types.set(key, childIsArray ? QStringLiteral("array") : QStringLiteral("dict"));
    makeChild(key, childIsArray);
    searched.set(key, false);
    return true;
}

void plistDict::AddChild(const QString& key) { addContainer(key, false, QStringLiteral("Child exists: ")); }

bool plistDict::AddArray(const QString& key) { return addContainer(key, true, QStringLiteral("Array exists: ")); }

bool plistDict::appendContainer(bool childIsArray) {
    if (!CheckArray()) return false;
    indexOf = count();
    const QString key = QString::number(indexOf);
    // A key written into the array by a setter may hold the next number already.
    if (types.contains(key)) removeKey(key);
    types.set(key, childIsArray ? QStringLiteral("array") : QStringLiteral("dict"));
    makeChild(key, childIsArray);
    return true;
}

void plistDict::AppendDict() { appendContainer(false); }

void plistDict::AppendArray() { appendContainer(true); }

std::shared_ptr<plistDict> plistDict::child(const QString& key) {
    int at = childPosition(key);
    if (at >= 0) return children.at(at);
    AddChild(key);
    at = childPosition(key);
    return at < 0 ? nullptr : children.at(at);
}

void plistDict::Copy(const QString& key, plistDict* destination) { Move(key, destination, false, QString()); }

void plistDict::Move(const QString& key, plistDict* destination) { Move(key, destination, true, QString()); }

bool plistDict::isInside(const plistDict* ancestor) const {
    for (const plistDict* node = this; node; node = node->parent)
        if (node == ancestor) return true;
    return false;
}

void plistDict::Move(const QString& key, plistDict* destination, bool removeSource, const QString& newName) {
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
    if (destination == this && !isArray && sameText(targetName, key)) return;
    if (copyEntry(key, destination, targetName) && removeSource) Remove(key);
}

bool plistDict::copyEntry(const QString& key, plistDict* destination, const QString& targetName) {
    SetError(false, QString());
    if (!destination) {
        SetError(true, QStringLiteral("Destination is nil"));
        return false;
    }
    const QString type = types.value(key);
    if (isContainerType(type)) {
        const bool containerIsArray = sameText(type, QStringLiteral("array"));
        const std::shared_ptr<plistDict> source = child(key);
        if (!source) return false;
        if (destination->isInside(source.get())) {
            SetError(true, QStringLiteral("Cannot copy ") + key + QStringLiteral(" into itself"));
            return false;
        }
        std::shared_ptr<plistDict> target;
        if (destination->isArray) {
            if (!destination->appendContainer(containerIsArray)) return false;
            target = destination->children.last();
        } else {
            // A container already held under the name receives the elements.
            if (containerIsArray) destination->AddArray(targetName);
            else destination->AddChild(targetName);
            target = destination->child(targetName);
            if (!target) return false;
        }
        bool copied = true;
        QString firstFailure;
        source->MoveFirst();
        while (!source->eof) {
            const QString element = source->CurrentKey();
            if (source->Exists(element) && !source->copyEntry(element, target.get(), element)) {
                if (copied && rootClass) firstFailure = rootClass->errorMessage;
                copied = false;
            }
            source->MoveNext();
            coopYield();
        }
        if (!copied) SetError(true, firstFailure);
        else SetError(false, QString());
        return copied;
    }
    static const QStringList copiedTypes = {QStringLiteral("string"), QStringLiteral("boolean"),
                                            QStringLiteral("real"),   QStringLiteral("integer"),
                                            QStringLiteral("data"),   QStringLiteral("date")};
    QString storedType;
    for (const QString& known : copiedTypes)
        if (sameText(known, type)) storedType = known;
    if (storedType.isEmpty()) {
        SetError(true, QStringLiteral("Cannot copy ") + key + QStringLiteral(" of type ") + type);
        return false;
    }
    // The held text is what every getter of the same type would give back.
    const QString text = values.value(key);
    if (destination->isArray) return destination->appendTyped(storedType, text);
    if (storedType == QLatin1String("data")) {
        destination->SetData(targetName, text);
        return sameText(destination->types.value(targetName), storedType);
    }
    return destination->storeTyped(targetName, storedType, text);
}

void plistDict::Rename(const QString& oldKey, const QString& newKey) {
    SetError(false, QString());
    if (Exists(newKey)) {
        SetError(true, QStringLiteral("Key ") + newKey + QStringLiteral(" already exists."));
        return;
    }
    Move(oldKey, this, true, newKey);
}

void plistDict::removeChildNode(const QString& key) {
    const int at = childPosition(key);
    if (at < 0) return;
    const std::shared_ptr<plistDict> node = children.at(at);
    children.removeAt(at);
    childrenNames.removeAt(at);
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
        const int at = childPosition(from);
        if (at >= 0) {
            childrenNames[at] = to;
            children.at(at)->name = to;
        }
        coopYield();
    }
}
