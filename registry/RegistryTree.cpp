/*
 * Holds the registry in memory as one node tree per predefined root, built at construction with
 * the names in rootNames. Each RegistryKeyNode keeps its subkeys and values in vectors, so they
 * stay in insertion order. Hash indexes keyed by fold(name) make lookups ignore case while each
 * entry keeps the spelling it was first given. Every add, lookup and removal goes through fold,
 * and the vectors and indexes have to stay in step. Removing a value shifts the later positions,
 * so the whole value index is rebuilt. RegistryTree finds a key by walking names that splitPath
 * produced, starting from one root.
 */
#include "RegistryTree.h"

#include "RegistryCodes.h"

#include <QString>

#include <algorithm>

namespace {

// The position of each name is its root code minus HKEY_CLASSES_ROOT, and rootIndex(uint32_t)
// depends on that. For example, code HKEY_CLASSES_ROOT + 3 gives index 3, "HKEY_USERS".
const char *const rootNames[RegistryTree::RootCount] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};

bool isAscii(const QByteArray &bytes)
{
    // The cast to unsigned char matters where char is signed: a byte such as 0xC3 would otherwise
    // be negative and pass the test.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

RegistryKeyNode::RegistryKeyNode(QByteArray name) : m_name(std::move(name)) {}

// Each form starts with a one-byte tag. A name that is not valid UTF-8 therefore never matches a
// valid name whose folded bytes happen to be equal. For ASCII, lowering and Unicode case folding
// agree, so ASCII and valid UTF-8 names share the tag 'u'. For example, "Software" gives
// "usoftware" and "É" gives 'u' followed by "é".
QByteArray RegistryKeyNode::fold(const QByteArray &name)
{
    if (isAscii(name))
        return 'u' + name.toLower();
    const QString text = QString::fromUtf8(name);
    // Invalid sequences decode to U+FFFD and so do not encode back to the same bytes.
    if (text.toUtf8() == name)
        return 'u' + text.toCaseFolded().toUtf8();
    return 'b' + name.toLower();
}

RegistryKeyNode *RegistryKeyNode::subkey(const QByteArray &name) const
{
    // A name that is not in the index gives null.
    return m_subkeyIndex.value(fold(name), nullptr);
}

// Nothing checks for duplicates here. A second subkey of the same folded name would stay in
// m_subkeys while the index points only at the newer one, which is why the caller must check
// first.
RegistryKeyNode &RegistryKeyNode::addSubkey(const QByteArray &name)
{
    // Each node lives behind its own unique_ptr, so it keeps its address when the vector grows,
    // and the raw pointers in m_subkeyIndex stay valid.
    m_subkeys.push_back(std::make_unique<RegistryKeyNode>(name));
    RegistryKeyNode *added = m_subkeys.back().get();
    m_subkeyIndex.insert(fold(name), added);
    return *added;
}

bool RegistryKeyNode::removeSubkey(const QByteArray &name)
{
    // take removes the index entry and returns the node, or null when there is none, so a missing
    // name changes nothing.
    RegistryKeyNode *found = m_subkeyIndex.take(fold(name));
    if (!found)
        return false;
    // Erasing the unique_ptr destroys the node and its whole subtree. The other nodes do not move,
    // so their index pointers stay valid.
    m_subkeys.erase(std::find_if(m_subkeys.begin(), m_subkeys.end(),
                                 [found](const auto &key) { return key.get() == found; }));
    return true;
}

const RegistryValue *RegistryKeyNode::value(const QByteArray &name) const
{
    const auto found = m_valueIndex.constFind(fold(name));
    // The index holds a position in m_values. The returned pointer holds only until the next
    // setValue that appends (the vector may reallocate) or the next removeValue.
    return found == m_valueIndex.cend() ? nullptr : &m_values[*found];
}

// An existing entry keeps its name and its place. For example, setting "PATH" after "Path" changes
// the type, data and synthetic flag, but the name stays "Path".
void RegistryKeyNode::setValue(const QByteArray &name, uint32_t type, const QByteArray &data, bool synthetic)
{
    const QByteArray folded = fold(name);
    const auto found = m_valueIndex.constFind(folded);
    if (found != m_valueIndex.cend()) {
        RegistryValue &existing = m_values[*found];
        existing.type = type;
        existing.data = data;
        existing.synthetic = synthetic;
        return;
    }
    m_values.push_back(RegistryValue{name, type, data, synthetic});
    m_valueIndex.insert(folded, m_values.size() - 1);
}

bool RegistryKeyNode::removeValue(const QByteArray &name)
{
    const auto found = m_valueIndex.constFind(fold(name));
    if (found == m_valueIndex.cend())
        return false;
    // Erasing moves every later value down one place, so each index entry after it points one slot
    // too far. reindexValues rebuilds all of them.
    m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(*found));
    reindexValues();
    return true;
}

void RegistryKeyNode::reindexValues()
{
    m_valueIndex.clear();
    for (std::size_t i = 0; i < m_values.size(); ++i)
        m_valueIndex.insert(fold(m_values[i].name), i);
}

uint32_t RegistryKeyNode::longestValueName() const
{
    qsizetype longest = 0;
    for (const RegistryValue &value : m_values)
        longest = std::max(longest, value.name.size());
    return static_cast<uint32_t>(longest);
}

// A non-synthetic key counts even when it is empty. A synthetic key counts only when some
// non-synthetic value, or some subkey with persistent content, lies below it; the recursion goes
// as deep as the tree.
bool RegistryKeyNode::hasPersistentContent() const
{
    if (!synthetic)
        return true;
    for (const RegistryValue &value : m_values)
        if (!value.synthetic)
            return true;
    for (const auto &key : m_subkeys)
        if (key->hasPersistentContent())
            return true;
    return false;
}

bool RegistryKeyNode::sameContent(const RegistryKeyNode &other) const
{
    // Names compare byte for byte here, so "Foo" and "foo" differ. Synthetic flags are not
    // compared, and the same values in a different order also differ.
    if (m_name != other.m_name || m_values.size() != other.m_values.size()
        || m_subkeys.size() != other.m_subkeys.size())
        return false;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        const RegistryValue &a = m_values[i];
        const RegistryValue &b = other.m_values[i];
        if (a.name != b.name || a.type != b.type || a.data != b.data)
            return false;
    }
    for (std::size_t i = 0; i < m_subkeys.size(); ++i)
        if (!m_subkeys[i]->sameContent(*other.m_subkeys[i]))
            return false;
    return true;
}

RegistryTree::RegistryTree()
{
    for (int i = 0; i < RootCount; ++i)
        m_roots[static_cast<std::size_t>(i)] = std::make_unique<RegistryKeyNode>(QByteArray(rootNames[i]));
}

std::optional<int> RegistryTree::rootIndex(uint32_t code)
{
    // Unsigned arithmetic: codes below HKEY_CLASSES_ROOT fail the first test, and codes from
    // HKEY_CLASSES_ROOT + 7 up fail the second.
    if (code >= HKEY_CLASSES_ROOT && code < HKEY_CLASSES_ROOT + RootCount)
        return static_cast<int>(code - HKEY_CLASSES_ROOT);
    return std::nullopt;
}

std::optional<int> RegistryTree::rootIndex(const QByteArray &name)
{
    for (int i = 0; i < RootCount; ++i)
        if (name.compare(rootNames[i], Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

QByteArray RegistryTree::rootName(int index)
{
    // There is no range check, so index must lie from 0 to RootCount - 1.
    return QByteArray(rootNames[index]);
}

// Examples: "Software\Example\" loses its last "\" and gives ["Software", "Example"]. A lone "\"
// becomes "", which splits to [""] and gives BadPathname, as do "\A" and "A\\B".
int32_t RegistryTree::splitPath(const QByteArray &path, QList<QByteArray> &names)
{
    names.clear();
    if (path.isEmpty())
        return RegResult::Success;
    QByteArray trimmed = path;
    if (trimmed.endsWith('\\'))
        trimmed.chop(1);
    names = trimmed.split('\\');
    for (const QByteArray &name : names) {
        if (name.isEmpty()) {
            // The list is cleared on each failure, so callers never see part of a path.
            names.clear();
            return RegResult::BadPathname;
        }
        if (name.size() > MaxKeyNameLength || name.contains('\0')) {
            names.clear();
            return RegResult::InvalidParameter;
        }
    }
    return RegResult::Success;
}

// An empty list gives the root itself. rootIndex is not checked and must be a valid index.
RegistryKeyNode *RegistryTree::find(int rootIndex, const QList<QByteArray> &names) const
{
    RegistryKeyNode *key = m_roots[static_cast<std::size_t>(rootIndex)].get();
    for (const QByteArray &name : names) {
        key = key->subkey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

bool RegistryTree::sameContent(const RegistryTree &other) const
{
    for (int i = 0; i < RootCount; ++i)
        if (!root(i).sameContent(other.root(i)))
            return false;
    return true;
}
