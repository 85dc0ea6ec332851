// The registry as the file store holds it in memory: one tree of keys per
// predefined root. Each key keeps its values and its subkeys in index order
// (the order they were first written). Names compare without regard to case, as
// the Windows registry compares them, and keep the case they were first written in.
#ifndef REGISTRYTREE_H
#define REGISTRYTREE_H

#include <QByteArray>
#include <QHash>
#include <QList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct RegistryValue
{
    QByteArray name;
    uint32_t type = 0;
    QByteArray data;
    // Filled in by the store when the file has no such value; never written to the file.
    bool synthetic = false;
};

class RegistryKeyNode
{
public:
    explicit RegistryKeyNode(QByteArray name = {});
    RegistryKeyNode(const RegistryKeyNode &) = delete;
    RegistryKeyNode &operator=(const RegistryKeyNode &) = delete;

    const QByteArray &name() const { return m_name; }
    // A key the store filled in itself; it reaches the file only when something
    // real lies inside it.
    bool synthetic = false;

    const std::vector<std::unique_ptr<RegistryKeyNode>> &subkeys() const { return m_subkeys; }
    RegistryKeyNode *subkey(const QByteArray &name) const;
    // Appends a subkey; the caller makes sure that none of that name exists.
    RegistryKeyNode &addSubkey(const QByteArray &name);
    bool removeSubkey(const QByteArray &name);

    const std::vector<RegistryValue> &values() const { return m_values; }
    const RegistryValue *value(const QByteArray &name) const;
    // Replaces the value of that name in place (keeping its place and the case of
    // its name) or appends a new one.
    void setValue(const QByteArray &name, uint32_t type, const QByteArray &data, bool synthetic = false);
    bool removeValue(const QByteArray &name);

    // The longest value name in bytes.
    uint32_t longestValueName() const;
    // Whether the key or anything below it belongs in the file.
    bool hasPersistentContent() const;

    // Equal names, types, data and order, all the way down; names compare exactly.
    bool sameContent(const RegistryKeyNode &other) const;

    // The form in which names compare: case-folded UTF-8 for a valid UTF-8 name,
    // otherwise the bytes with ASCII letters in lower case.
    static QByteArray fold(const QByteArray &name);

private:
    void reindexValues();

    QByteArray m_name;
    std::vector<std::unique_ptr<RegistryKeyNode>> m_subkeys;
    std::vector<RegistryValue> m_values;
    QHash<QByteArray, RegistryKeyNode *> m_subkeyIndex;
    QHash<QByteArray, std::size_t> m_valueIndex;
};

class RegistryTree
{
public:
    // The predefined roots, in the order of their 32-bit values (HKEY_CLASSES_ROOT first).
    static constexpr int RootCount = 7;
    // Longest key name in bytes, and deepest key path, that the store accepts.
    static constexpr int MaxKeyNameLength = 255;
    static constexpr int MaxDepth = 512;
    // Longest value name in bytes.
    static constexpr int MaxValueNameLength = 16383;

    RegistryTree();

    RegistryKeyNode &root(int index) { return *m_roots[static_cast<std::size_t>(index)]; }
    const RegistryKeyNode &root(int index) const { return *m_roots[static_cast<std::size_t>(index)]; }

    // Index of a root by its 32-bit value, or by its name ("HKEY_USERS", any case).
    static std::optional<int> rootIndex(uint32_t code);
    static std::optional<int> rootIndex(const QByteArray &name);
    static QByteArray rootName(int index);

    // Splits a key path at "\" into names. The empty path gives no names; one
    // trailing "\" is allowed. Results: RegResult::Success, BadPathname for an
    // empty name inside the path, InvalidParameter for a name longer than
    // MaxKeyNameLength or holding a NUL byte.
    static int32_t splitPath(const QByteArray &path, QList<QByteArray> &names);

    // The key at the path below root index, or null.
    RegistryKeyNode *find(int rootIndex, const QList<QByteArray> &names) const;

    bool sameContent(const RegistryTree &other) const;

private:
    std::array<std::unique_ptr<RegistryKeyNode>, RootCount> m_roots;
};

#endif
