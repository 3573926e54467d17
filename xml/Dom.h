#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DomArena.h"
#include "DomException.h"

// The XML node tree. A document owns every node created for it and releases them all together;
// nodes are handed out as plain pointers that stay valid as long as their document lives.
// Strings are UTF-16.

enum class TdomNodeType : std::uint8_t {
    ntElement = 1,
    ntAttribute = 2,
    ntText = 3,
    ntCDataSection = 4,
    ntEntityReference = 5,
    ntEntity = 6,
    ntProcessingInstruction = 7,
    ntComment = 8,
    ntDocument = 9,
};

class TdomAttr;
class TdomCharacterData;
class TdomDocument;
class TdomElement;
class TdomNode;
class TdomParentNode;
class TdomText;

// A forward iterator along a chain of nodes; TChain::Next gives the node after one, null at
// the end.
template <class TNode, class TChain>
class TdomChainIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TNode*;
    using difference_type = std::ptrdiff_t;
    using pointer = TNode**;
    using reference = TNode*;

    TdomChainIterator() = default;
    explicit TdomChainIterator(TNode* node) : FNode(node) {}
    TNode* operator*() const { return FNode; }
    TdomChainIterator& operator++() {
        FNode = TChain::Next(FNode);
        return *this;
    }
    TdomChainIterator operator++(int) {
        TdomChainIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const TdomChainIterator&) const = default;

private:
    TNode* FNode = nullptr;
};

// A live view of a node's children in order. length() is constant time; item(i) walks i
// children, so visit them with a range-for or nextSibling() rather than by index.
template <class TNode>
class TdomNodeListOf {
public:
    using iterator = TdomChainIterator<TNode, TdomNodeListOf>;
    static TNode* Next(TNode* node) { return node->nextSibling(); }

    explicit TdomNodeListOf(TNode* parent) : FParent(parent) {}
    std::size_t length() const;
    // Null when index is not below length().
    TNode* item(std::size_t index) const;
    iterator begin() const { return iterator(FParent->firstChild()); }
    iterator end() const { return iterator(); }

private:
    TNode* FParent;
};

using TdomNodeList = TdomNodeListOf<TdomNode>;
using TdomConstNodeList = TdomNodeListOf<const TdomNode>;

class TdomNode {
public:
    TdomNode(const TdomNode&) = delete;
    TdomNode& operator=(const TdomNode&) = delete;

    TdomNodeType nodeType() const { return FNodeType; }
    // Tag name of an element, name of an attribute, "#text", "#document".
    std::u16string_view nodeName() const;
    // Null for a document itself.
    TdomDocument* ownerDocument() { return FOwnerDocument; }
    const TdomDocument* ownerDocument() const { return FOwnerDocument; }

    // Null for a node outside any tree, a document and an attribute (see ownerElement()).
    TdomNode* parentNode() { return IsAttr() ? nullptr : FParent; }
    const TdomNode* parentNode() const { return IsAttr() ? nullptr : FParent; }
    TdomNode* firstChild();
    const TdomNode* firstChild() const;
    TdomNode* lastChild();
    const TdomNode* lastChild() const;
    TdomNode* previousSibling();
    const TdomNode* previousSibling() const;
    TdomNode* nextSibling() { return IsAttr() ? nullptr : FNextSibling; }
    const TdomNode* nextSibling() const { return IsAttr() ? nullptr : FNextSibling; }
    bool hasChildNodes() const { return firstChild() != nullptr; }
    TdomNodeList childNodes() { return TdomNodeList(this); }
    TdomConstNodeList childNodes() const { return TdomConstNodeList(this); }
    // The first child element whose tag name equals name exactly; null if there is none.
    TdomElement* firstChildElementNamed(std::u16string_view name);
    const TdomElement* firstChildElementNamed(std::u16string_view name) const;

    // Makes newChild the last child, first taking it from where it was. Returns newChild.
    // Throws, changing nothing: ecNotSupported for a null newChild; ecHierarchyRequest when
    // newChild is this node or one of its ancestors, is an attribute or a document, when this
    // node holds no children (text, attribute), or when a document would get a text or a
    // second element; ecWrongDocument for a node of another document.
    TdomNode* appendChild(TdomNode* newChild);
    // Places newChild immediately before refChild; a null refChild appends, and refChild equal
    // to newChild changes nothing. Returns newChild. Throws as appendChild, and ecNotFound
    // when refChild is not a child of this node.
    TdomNode* insertBefore(TdomNode* newChild, TdomNode* refChild);

    // Checked down-casts: null when the node is of another kind.
    TdomElement* asElement();
    const TdomElement* asElement() const;
    TdomCharacterData* asCharacterData();
    const TdomCharacterData* asCharacterData() const;
    TdomText* asText();
    const TdomText* asText() const;
    TdomAttr* asAttr();
    const TdomAttr* asAttr() const;
    TdomDocument* asDocument();
    const TdomDocument* asDocument() const;

protected:
    TdomNode(TdomNodeType type, TdomDocument* owner) : FOwnerDocument(owner), FNodeType(type) {}
    ~TdomNode() = default;

private:
    friend class TdomAttr;
    friend class TdomAttrList;
    friend class TdomDocument;
    friend class TdomElement;
    template <class>
    friend class TdomNodeListOf;

    bool IsAttr() const { return FNodeType == TdomNodeType::ntAttribute; }
    TdomParentNode* AsParentNode();
    const TdomParentNode* AsParentNode() const;
    std::size_t ChildCount() const;
    TdomDocument* OwnerOrSelf();
    void CheckNewChild(const TdomNode* newChild) const;
    void Unlink();
    void LinkBefore(TdomNode* newChild, TdomNode* refChild);

    TdomDocument* FOwnerDocument;
    // For an attribute: its element. Otherwise the parent node.
    TdomNode* FParent = nullptr;
    // In a child list the first child's previous link points to the last child.
    TdomNode* FPrevSibling = nullptr;
    // For an attribute: the next attribute of its element.
    TdomNode* FNextSibling = nullptr;
    TdomNodeType FNodeType;
};

// The part shared by the node kinds that hold children (elements and documents).
class TdomParentNode : public TdomNode {
protected:
    using TdomNode::TdomNode;
    ~TdomParentNode() = default;

private:
    friend class TdomNode;
    friend class TdomDocument;

    std::uint32_t FChildCount = 0;
    TdomNode* FFirstChild = nullptr;
};

class TdomCharacterData : public TdomNode {
public:
    // Stays valid as long as the document, also after later appendData calls on this node.
    std::u16string_view data() const { return {FData, FLength}; }
    std::size_t length() const { return FLength; }
    // Appends to the present content; arg may be a view into any text of the same document.
    void appendData(std::u16string_view arg);

protected:
    TdomCharacterData(TdomNodeType type, TdomDocument* owner) : TdomNode(type, owner) {}
    ~TdomCharacterData() = default;

private:
    std::uint32_t FLength = 0;
    const char16_t* FData = nullptr;
};

class TdomText final : public TdomCharacterData {
private:
    friend class TdomDocument;
    explicit TdomText(TdomDocument* owner) : TdomCharacterData(TdomNodeType::ntText, owner) {}
};

class TdomAttr final : public TdomNode {
public:
    std::u16string_view name() const { return *FName; }
    std::u16string_view value() const { return {FValue, FValueLength}; }
    // Null for an attribute made by importNode and not (yet) set on an element.
    TdomElement* ownerElement();
    const TdomElement* ownerElement() const;

private:
    friend class TdomDocument;
    friend class TdomElement;
    TdomAttr(TdomDocument* owner, const std::u16string* name)
        : TdomNode(TdomNodeType::ntAttribute, owner), FName(name) {}

    std::uint32_t FValueLength = 0;
    const std::u16string* FName;
    const char16_t* FValue = nullptr;
};

// The attributes of an element in the order they were first set.
class TdomAttrList {
public:
    using iterator = TdomChainIterator<const TdomAttr, TdomAttrList>;
    static const TdomAttr* Next(const TdomAttr* attr);

    explicit TdomAttrList(const TdomAttr* first) : FFirst(first) {}
    std::size_t length() const;
    // Null when index is not below length().
    const TdomAttr* item(std::size_t index) const;
    iterator begin() const { return iterator(FFirst); }
    iterator end() const { return iterator(); }

private:
    const TdomAttr* FFirst;
};

class TdomElement final : public TdomParentNode {
public:
    std::u16string_view tagName() const { return *FTagName; }
    // Replaces the value of an attribute of that name where it stands, or appends a new one
    // after the others. Names compare exactly. Throws ecInvalidCharacter for a name that is not
    // an XML Name; the value is any text.
    void setAttribute(std::u16string_view name, std::u16string_view value);
    // Empty when the element has no attribute of that name.
    std::u16string_view getAttribute(std::u16string_view name) const;
    const TdomAttr* getAttributeNode(std::u16string_view name) const;
    bool hasAttribute(std::u16string_view name) const { return getAttributeNode(name); }
    TdomAttrList attributes() const { return TdomAttrList(FFirstAttr); }

private:
    friend class TdomDocument;
    friend class TdomNode;
    TdomElement(TdomDocument* owner, const std::u16string* tagName)
        : TdomParentNode(TdomNodeType::ntElement, owner), FTagName(tagName) {}

    const std::u16string* FTagName;
    TdomAttr* FFirstAttr = nullptr;
};

class TdomDocument final : public TdomParentNode {
public:
    TdomDocument(const TdomDocument&) = delete;
    TdomDocument& operator=(const TdomDocument&) = delete;
    ~TdomDocument();

    // The root element; null only if it has been moved under an element.
    TdomElement* documentElement();
    const TdomElement* documentElement() const;

    // A new element, not yet in the tree. Throws ecInvalidCharacter (and creates nothing) when
    // tagName is not an XML Name.
    TdomElement* createElement(std::u16string_view tagName);
    // A new text node holding data (empty by default), not yet in the tree.
    TdomText* createTextNode(std::u16string_view data = {});
    // A copy owned by this document, not yet in the tree. An element always brings copies of
    // its attributes in their order; deep adds copies of all descendants. Text and attribute
    // nodes copy their content. Throws ecNotSupported for a null node or a document.
    TdomNode* importNode(const TdomNode* node, bool deep);

    // Heap bytes held for nodes and their characters.
    std::size_t allocatedBytes() const { return FArena.ReservedBytes(); }

private:
    friend class TDomImplementation;
    friend class TdomCharacterData;
    friend class TdomElement;

    struct TNameHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view s) const {
            return std::hash<std::u16string_view>{}(s);
        }
    };
    using TNameMap = std::unordered_map<const std::u16string*, const std::u16string*>;

    TdomDocument();
    // The document's single copy of a name, checked to be an XML Name.
    const std::u16string* InternName(std::u16string_view name);
    // Same, for a name already known to be an XML Name; null when it is not interned.
    const std::u16string* FindName(std::u16string_view name) const;
    const std::u16string* InternValidName(std::u16string_view name);
    const char16_t* CopyChars(std::u16string_view text);
    TdomElement* NewElement(const std::u16string* tagName);
    TdomAttr* NewAttr(const std::u16string* name, std::u16string_view value);
    TdomNode* ShallowCopy(const TdomNode& source, TNameMap& names);

    TdomArena FArena;
    std::unordered_set<std::u16string, TNameHash, std::equal_to<>> FNames;
};

class TDomImplementation;

// Gives a document back to its factory; see TDomImplementation::createScopedDocument.
struct TdomDocumentReleaser {
    TDomImplementation* Factory = nullptr;
    void operator()(TdomDocument* document) const noexcept;
};
using TdomDocumentHandle = std::unique_ptr<TdomDocument, TdomDocumentReleaser>;

// Creates documents and keeps them until it is destroyed or a document is released.
class TDomImplementation {
public:
    TDomImplementation();
    TDomImplementation(const TDomImplementation&) = delete;
    TDomImplementation& operator=(const TDomImplementation&) = delete;
    ~TDomImplementation();

    // A new document whose documentElement is a new element named rootName. Throws
    // ecInvalidCharacter (and creates nothing) when rootName is not an XML Name.
    TdomDocument* createDocument(std::u16string_view rootName);
    // Frees a document at once, with all its nodes, instead of at the factory's end; for the
    // documents of a finished output run. Throws ecNotFound for a document it does not hold.
    void releaseDocument(TdomDocument* document);
    // createDocument whose result is released when the handle goes, also when an exception
    // ends the output run that uses it.
    TdomDocumentHandle createScopedDocument(std::u16string_view rootName);
    std::size_t documentCount() const { return FDocuments.size(); }

private:
    friend struct TdomDocumentReleaser;
    // Removes document from the held ones; false when it is not held.
    bool Forget(const TdomDocument* document) noexcept;

    std::vector<std::unique_ptr<TdomDocument>> FDocuments;
};

template <class TNode>
std::size_t TdomNodeListOf<TNode>::length() const {
    return FParent->ChildCount();
}

template <class TNode>
TNode* TdomNodeListOf<TNode>::item(std::size_t index) const {
    TNode* child = FParent->firstChild();
    for (; child && index > 0; --index) {
        child = child->nextSibling();
    }
    return child;
}
