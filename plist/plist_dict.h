#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "plist/ordered_map.h"

class plist;
class QIODevice;
class QTextStream;

// Reads a text file line by line for the property-list reader: lines end at a
// line feed only, so a carriage return inside a text stays part of the text;
// the reader drops the one that ends a CR LF line outside a text. UTF-8.
class plistLineReader {
public:
    explicit plistLineReader(QIODevice* device) : m_device(device) {}
    bool atEnd() const;
    QString readLine();
    // The number of lines read so far.
    int lineNumber() const { return m_lineNumber; }

private:
    QIODevice* m_device;
    // Read from the device in blocks; the lines not yet given out start at m_start.
    QByteArray m_buffer;
    qsizetype m_start = 0;
    bool m_failed = false;
    int m_lineNumber = 0;
};

// One dict or array node of a property-list tree. Every value is held as text
// with its type name ("string", "integer", "real", "boolean", "date", "data";
// containers "dict" and "array"). Keys keep the order in which they were first
// entered and compare ignoring letter case. The elements of an array are keys
// "0", "1", … in order. Failures are recorded in the node's document (its
// error and errorMessage); nothing is thrown.
class plistDict {
public:
    plistDict();
    ~plistDict();
    plistDict(const plistDict&) = delete;
    plistDict& operator=(const plistDict&) = delete;

    // The key cursor: a position in the key order, and whether it ran past the end.
    int32_t currentIndex = 0;
    bool eof = false;
    // In an array: the position of the element added last; -1 before the first.
    int32_t indexOf = -1;
    bool isArray = false;
    // The key under which this node stands in its parent; "root" for the root.
    QString name;
    // The node that holds this one; none for the root or a node taken out of
    // its tree.
    plistDict* parent = nullptr;
    // The document's search marks.
    plistOrderedMap<bool> searched;
    plistOrderedMap<QString> types;
    plistOrderedMap<QString> values;

    // --- Data model and navigation
    int32_t count() const;
    bool Exists(const QString& key) const;
    QString GetType(const QString& key) const;
    // The container child whose key is the decimal text of the position.
    std::shared_ptr<plistDict> index(int32_t position) const;
    void MoveFirst();
    void MoveNext();
    void MoveLast();
    QString CurrentKey();
    // ":root:a:b" for the dict b in the dict a of the root.
    QString AbsolutePath();
    void SetError(bool failed, const QString& message);
    bool CheckArray();
    plist* document() const { return rootClass; }

    // Escaping for the file: "&", "<" and ">" become "&amp;", "&lt;", "&gt;".
    static QString BracketsToCode(const QString& text);
    // The reverse, also for "&quot;", "&apos;" and numeric character references
    // ("&#229;", "&#xE5;"); an ampersand that begins none of them stays as written.
    static QString CodeToBrackets(const QString& text);

    // --- Structure edits
    bool AddArray(const QString& key);
    void AddChild(const QString& key);
    void AppendArray();
    void AppendDict();
    // The container under the key, a new dict there when the key is missing;
    // none when the key holds a scalar.
    std::shared_ptr<plistDict> child(const QString& key);
    void Copy(const QString& key, plistDict* destination);
    void Move(const QString& key, plistDict* destination);
    void Move(const QString& key, plistDict* destination, bool removeSource,
              const QString& newName);
    // A key; in an array node a text that reads as a number is an element index.
    void Remove(const QString& keyOrIndex);
    // An element index of an array node; the elements behind it move down one place.
    void Remove(int32_t index);
    void Rename(const QString& oldKey, const QString& newKey);

    // --- Typed values
    void SetString(const QString& key, const QString& value);
    void SetInteger(const QString& key, double value);
    void SetDouble(const QString& key, double value);
    void SetReal(const QString& key, double value);
    void SetBoolean(const QString& key, bool value);
    void SetColor(const QString& key, const QColor& value);
    void SetDate(const QString& key, const QDateTime& value);
    void SetData(const QString& key, const QString& value);

    QString GetString(const QString& key);
    QString GetString(const QString& key, const QString& defaultValue);
    QString GetValue(const QString& key);
    QString GetValue(const QString& key, const QString& defaultValue);
    QString GetData(const QString& key);
    QString GetData(const QString& key, const QString& defaultValue);
    int32_t GetInteger(const QString& key);
    int32_t GetInteger(const QString& key, int32_t defaultValue);
    double GetDouble(const QString& key);
    double GetDouble(const QString& key, double defaultValue);
    double GetReal(const QString& key);
    double GetReal(const QString& key, double defaultValue);
    bool GetBoolean(const QString& key);
    bool GetBoolean(const QString& key, bool defaultValue);
    QColor GetColor(const QString& key);
    QColor GetColor(const QString& key, const QColor& defaultValue);
    // A date in UTC, as dates are stored; an invalid date for a container key.
    QDateTime GetDate(const QString& key);
    QDateTime GetDate(const QString& key, const QDateTime& defaultValue);

    void AppendString(const QString& value);
    void AppendInteger(int32_t value);
    void AppendDouble(double value);
    void AppendBoolean(bool value);
    void AppendColor(const QColor& value);
    void AppendDate(const QDateTime& value);
    void AppendData(const QString& value);

    // --- Text lists
    void SetList(const QString& key, const QStringList& list, int32_t first, int32_t last);
    void AppendList(const QStringList& list, int32_t first, int32_t last);
    // A flag other than 0 puts an empty text before the elements.
    void GetList(const QString& key, QStringList& list, int32_t flag);

    // --- Reader and writer
    // Containers nested deeper than this (the node read counting as one) are
    // refused by the reader.
    static constexpr int kMaxReadDepth = 512;
    // Sets the node up and, when read is true, reads its entries from the
    // stream up to and including the line that ends the node. A body that does
    // not end, that nests deeper than kMaxReadDepth or that holds anything the
    // reader does not understand is reported as an error of the document; the
    // node then holds what was read before it.
    void Load(plistLineReader* stream, const QString& nodeName, bool nodeIsArray,
              plistDict* parentNode, plist* document, bool read);
    // The node's entries as XML lines, indented by depth tabs.
    void Write(QTextStream& stream, int32_t depth) const;
    // Appends the node's entries, with a search mark after every key line, to
    // the clipboard's text. The dumps are not called by the program.
    void Dump(int32_t depth) const;
    // The dump text itself, every line ended by a carriage return.
    QString dumpText(int32_t depth) const;

protected:
    // The container children under the keys they stand under, in the order of
    // their creation.
    plistOrderedMap<std::shared_ptr<plistDict>> children;
    plist* rootClass = nullptr;

    // 2 when the node does not hold the key, 1 when it holds the type, 0 (and
    // a reported mismatch) when it holds another.
    int32_t CheckType(const QString& key, const QString& type);
    bool TypeOK(const QString& key);
    static QString MakeTwo(int32_t value);
    static QString StripAll(const QString& text);

private:
    friend class plist;

    QString path;
    void BuildPath(plistDict* ancestor);

    static bool isContainerType(const QString& type);
    // The child nodes, taken out of the node.
    QList<std::shared_ptr<plistDict>> takeChildren();
    std::shared_ptr<plistDict> makeChild(const QString& key, bool childIsArray);
    bool addContainer(const QString& key, bool childIsArray, const QString& heldMessage);
    bool appendContainer(bool childIsArray);
    void removeChildNode(const QString& key);
    void removeKey(const QString& key);
    void removeElement(int32_t index);
    bool isInside(const plistDict* ancestor) const;
    // The copy step of Move; false when anything was refused.
    bool copyEntry(const QString& key, plistDict* destination, const QString& targetName);
    bool copyScalar(const QString& key, plistDict* destination, const QString& targetName);
    static std::shared_ptr<plistDict> copyTarget(plistDict* destination, bool containerIsArray,
                                                 const QString& targetName);
    static QString dateText(const QDateTime& date);
    double readNumber(const QString& key);
    bool storeTyped(const QString& key, const QString& type, const QString& text);
    bool appendTyped(const QString& type, const QString& text);
    void setDocumentTree(plist* document);
    void writeLines(const std::function<void(const QString&)>& line, int32_t depth,
                    bool marks) const;
    // Reads the node's entries and those of its descendants; answers what it
    // could not read, or the empty text.
    QString readTree(plistLineReader& stream);
    void storeReadScalar(const QString& key, const QString& type, const QString& text);
    std::shared_ptr<plistDict> storeReadContainer(const QString& key, bool childIsArray);
};
