/*
 * Builds and edits an XML node tree whose nodes live in their document's arena and are never
 * destroyed one by one. Each document interns every tag and attribute name once in a set, so names
 * compare by pointer, and it copies character data into the arena. Each parent keeps its children
 * in a list where the first child's previous link points to the last child, so appending and
 * lastChild() take constant time. appendChild and insertBefore run every check in CheckNewChild
 * before Unlink and LinkBefore rewrite any link, so a throw leaves the tree unchanged. importNode
 * copies one node at a time with ShallowCopy and links the copies in an iterative walk, while
 * TDomImplementation owns whole documents and frees each one with all its nodes.
 */
#include "Dom.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "XmlName.h"

// Millions of nodes make up one table: keep the records at these sizes.
static_assert(sizeof(void*) != 8 || sizeof(TdomText) <= 48);
static_assert(sizeof(void*) != 8 || sizeof(TdomElement) <= 64);
static_assert(std::is_trivially_destructible_v<TdomElement> &&
                  std::is_trivially_destructible_v<TdomText> &&
                  std::is_trivially_destructible_v<TdomAttr>,
              "the arena releases nodes without running destructors");

namespace {

[[noreturn]] void Fail(TdomExceptionCode code) {
    throw EdomException(code);
}

// Lengths are stored as std::uint32_t, so anything above its maximum is refused before it could
// wrap to a short length.
std::uint32_t CheckedLength(std::size_t length) {
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("text longer than 4294967295 characters");
    }
    return static_cast<std::uint32_t>(length);
}

}  // namespace

// ---- TdomNode ----------------------------------------------------------------------------

std::u16string_view TdomNode::nodeName() const {
    // Kinds without a node class here (comment, CDATA, and the like) fall to the default and get
    // an empty name.
    switch (FNodeType) {
        case TdomNodeType::ntElement:
            return static_cast<const TdomElement*>(this)->tagName();
        case TdomNodeType::ntAttribute:
            return static_cast<const TdomAttr*>(this)->name();
        case TdomNodeType::ntText:
            return u"#text";
        case TdomNodeType::ntDocument:
            return u"#document";
        default:
            return {};
    }
}

// Only elements and documents derive from TdomParentNode, so the static_cast is valid exactly in
// these two cases; text and attributes get null, which callers read as "holds no children".
TdomParentNode* TdomNode::AsParentNode() {
    return FNodeType == TdomNodeType::ntElement || FNodeType == TdomNodeType::ntDocument
               ? static_cast<TdomParentNode*>(this)
               : nullptr;
}

// The const overloads in this file reuse the non-const body through const_cast, which only reads.
const TdomParentNode* TdomNode::AsParentNode() const {
    return const_cast<TdomNode*>(this)->AsParentNode();
}

// Reads the stored count, which gives TdomNodeListOf::length() its constant time; non-parents
// report 0.
std::size_t TdomNode::ChildCount() const {
    const TdomParentNode* self = AsParentNode();
    return self ? self->FChildCount : 0;
}

// A document is built with a null owner, so this maps "which document does this node belong to"
// onto the document itself.
TdomDocument* TdomNode::OwnerOrSelf() {
    return FOwnerDocument ? FOwnerDocument : static_cast<TdomDocument*>(this);
}

TdomNode* TdomNode::firstChild() {
    TdomParentNode* self = AsParentNode();
    return self ? self->FFirstChild : nullptr;
}

const TdomNode* TdomNode::firstChild() const {
    return const_cast<TdomNode*>(this)->firstChild();
}

TdomNode* TdomNode::lastChild() {
    TdomNode* first = firstChild();
    // The first child's previous link always points to the last child, so no walk is needed; with
    // no children the result is null.
    return first ? first->FPrevSibling : nullptr;
}

const TdomNode* TdomNode::lastChild() const {
    return const_cast<TdomNode*>(this)->lastChild();
}

TdomNode* TdomNode::previousSibling() {
    // The first child's FPrevSibling is the last child, not a real predecessor, so the first child
    // must be caught here and given null.
    if (IsAttr() || !FParent || FParent->firstChild() == this) {
        return nullptr;
    }
    return FPrevSibling;
}

const TdomNode* TdomNode::previousSibling() const {
    return const_cast<TdomNode*>(this)->previousSibling();
}

TdomElement* TdomNode::firstChildElementNamed(std::u16string_view name) {
    for (TdomNode* child = firstChild(); child; child = child->FNextSibling) {
        TdomElement* element = child->asElement();
        if (element && element->tagName() == name) {
            return element;
        }
    }
    return nullptr;
}

const TdomElement* TdomNode::firstChildElementNamed(std::u16string_view name) const {
    return const_cast<TdomNode*>(this)->firstChildElementNamed(name);
}

// Order matters only for which code is thrown: null first, then kind and place, then document,
// then cycles.
void TdomNode::CheckNewChild(const TdomNode* newChild) const {
    if (!newChild) {
        Fail(TdomExceptionCode::ecNotSupported);
    }
    const TdomParentNode* self = AsParentNode();
    const TdomNodeType kind = newChild->FNodeType;
    if (!self || kind == TdomNodeType::ntAttribute || kind == TdomNodeType::ntDocument) {
        Fail(TdomExceptionCode::ecHierarchyRequest);
    }
    if (FNodeType == TdomNodeType::ntDocument) {
        // A document holds its one root element and nothing else.
        const TdomNode* root = self->FFirstChild;
        // Re-adding the present root is allowed, so appendChild on the root only moves it to the
        // end of a one-node list.
        if (kind != TdomNodeType::ntElement || (root && root != newChild)) {
            Fail(TdomExceptionCode::ecHierarchyRequest);
        }
    }
    // OwnerOrSelf makes this work both when this is the document and when it is an element inside
    // it.
    if (newChild->FOwnerDocument != const_cast<TdomNode*>(this)->OwnerOrSelf()) {
        Fail(TdomExceptionCode::ecWrongDocument);
    }
    // Walks from this node up to the top; if newChild is met, linking it here would make it its
    // own ancestor and cut the subtree off into a loop.
    for (const TdomNode* ancestor = this; ancestor; ancestor = ancestor->FParent) {
        if (ancestor == newChild) {
            Fail(TdomExceptionCode::ecHierarchyRequest);
        }
    }
}

TdomNode* TdomNode::appendChild(TdomNode* newChild) {
    CheckNewChild(newChild);
    // Unlink must come before LinkBefore, so that a node moved within the same parent is not
    // counted or linked twice.
    newChild->Unlink();
    LinkBefore(newChild, nullptr);
    return newChild;
}

TdomNode* TdomNode::insertBefore(TdomNode* newChild, TdomNode* refChild) {
    CheckNewChild(newChild);
    // Attributes also keep an FParent (their element), so the IsAttr test keeps an attribute from
    // passing as a child.
    if (refChild && (refChild->IsAttr() || refChild->FParent != this)) {
        Fail(TdomExceptionCode::ecNotFound);
    }
    // Without this early return Unlink would detach refChild itself, and LinkBefore would then
    // link newChild to a node outside the list.
    if (newChild == refChild) {
        return newChild;
    }
    newChild->Unlink();
    LinkBefore(newChild, refChild);
    return newChild;
}

void TdomNode::Unlink() {
    // Freshly created nodes have no parent, so nothing needs unlinking.
    if (!FParent) {
        return;
    }
    TdomParentNode* parent = FParent->AsParentNode();
    if (parent->FFirstChild == this) {
        parent->FFirstChild = FNextSibling;
        if (FNextSibling) {
            FNextSibling->FPrevSibling = FPrevSibling;
        }
    } else {
        // Example with children A, B, C: removing C sets B's next to null, then, since C had no
        // next, the first child A gets B as its previous link, keeping B as the last child.
        FPrevSibling->FNextSibling = FNextSibling;
        (FNextSibling ? FNextSibling : parent->FFirstChild)->FPrevSibling = FPrevSibling;
    }
    --parent->FChildCount;
    FParent = FPrevSibling = FNextSibling = nullptr;
}

// Precondition: refChild is null or a child of this node, and newChild is unlinked; callers check
// both before calling.
void TdomNode::LinkBefore(TdomNode* newChild, TdomNode* refChild) {
    TdomParentNode* self = AsParentNode();
    TdomNode*& first = self->FFirstChild;
    if (!first) {
        first = newChild;
        // A lone child points back to itself as the last child.
        newChild->FPrevSibling = newChild;
        newChild->FNextSibling = nullptr;
    } else if (!refChild) {
        // Appending: the old last child, found through first's previous link, gains a next, and
        // first's previous link moves on to newChild.
        TdomNode* last = first->FPrevSibling;
        last->FNextSibling = newChild;
        newChild->FPrevSibling = last;
        newChild->FNextSibling = nullptr;
        first->FPrevSibling = newChild;
    } else {
        // Inserting: newChild takes refChild's previous link, which for the first child is the
        // last child and so keeps the wrap-around link right.
        newChild->FPrevSibling = refChild->FPrevSibling;
        newChild->FNextSibling = refChild;
        if (refChild == first) {
            first = newChild;
        } else {
            refChild->FPrevSibling->FNextSibling = newChild;
        }
        refChild->FPrevSibling = newChild;
    }
    newChild->FParent = this;
    ++self->FChildCount;
}

TdomElement* TdomNode::asElement() {
    return FNodeType == TdomNodeType::ntElement ? static_cast<TdomElement*>(this) : nullptr;
}
const TdomElement* TdomNode::asElement() const {
    return const_cast<TdomNode*>(this)->asElement();
}
TdomCharacterData* TdomNode::asCharacterData() {
    return FNodeType == TdomNodeType::ntText ? static_cast<TdomCharacterData*>(this) : nullptr;
}
const TdomCharacterData* TdomNode::asCharacterData() const {
    return const_cast<TdomNode*>(this)->asCharacterData();
}
TdomText* TdomNode::asText() {
    return FNodeType == TdomNodeType::ntText ? static_cast<TdomText*>(this) : nullptr;
}
const TdomText* TdomNode::asText() const {
    return const_cast<TdomNode*>(this)->asText();
}
TdomAttr* TdomNode::asAttr() {
    return FNodeType == TdomNodeType::ntAttribute ? static_cast<TdomAttr*>(this) : nullptr;
}
const TdomAttr* TdomNode::asAttr() const {
    return const_cast<TdomNode*>(this)->asAttr();
}
TdomDocument* TdomNode::asDocument() {
    return FNodeType == TdomNodeType::ntDocument ? static_cast<TdomDocument*>(this) : nullptr;
}
const TdomDocument* TdomNode::asDocument() const {
    return const_cast<TdomNode*>(this)->asDocument();
}

// ---- TdomCharacterData, TdomAttr -----------------------------------------------------------

void TdomCharacterData::appendData(std::u16string_view arg) {
    if (arg.empty()) {
        return;
    }
    // The new length is checked before anything is allocated or copied, so an overflow throws with
    // the node unchanged.
    const std::uint32_t newLength = CheckedLength(std::size_t{FLength} + arg.size());
    TdomArena& arena = ownerDocument()->FArena;
    // When TryExtend can grow the existing block, only the new characters are copied; otherwise
    // old and new are copied into a fresh block and the old one is left in the arena.
    if (FData &&
        arena.TryExtend(FData, FLength * sizeof(char16_t), arg.size() * sizeof(char16_t))) {
        // arg cannot lie in the space just claimed, so it survives the copy.
        std::memcpy(const_cast<char16_t*>(FData) + FLength, arg.data(),
                    arg.size() * sizeof(char16_t));
    } else {
        // The old characters stay where they are, so arg may point into them.
        auto* chars =
            static_cast<char16_t*>(arena.Allocate(newLength * sizeof(char16_t), alignof(char16_t)));
        std::copy_n(FData, FLength, chars);
        std::copy_n(arg.data(), arg.size(), chars + FLength);
        FData = chars;
    }
    FLength = newLength;
}

TdomElement* TdomAttr::ownerElement() {
    return FParent ? FParent->asElement() : nullptr;
}
const TdomElement* TdomAttr::ownerElement() const {
    return const_cast<TdomAttr*>(this)->ownerElement();
}

const TdomAttr* TdomAttrList::Next(const TdomAttr* attr) {
    return static_cast<const TdomAttr*>(attr->FNextSibling);
}

std::size_t TdomAttrList::length() const {
    return static_cast<std::size_t>(std::distance(begin(), end()));
}

const TdomAttr* TdomAttrList::item(std::size_t index) const {
    auto it = begin();
    for (; it != end() && index > 0; --index) {
        ++it;
    }
    return *it;
}

// ---- TdomElement ----------------------------------------------------------------------------

void TdomElement::setAttribute(std::u16string_view name, std::u16string_view value) {
    // InternName may throw ecInvalidCharacter before anything is changed.
    TdomDocument* document = ownerDocument();
    const std::u16string* interned = document->InternName(name);
    TdomAttr* last = nullptr;
    for (TdomAttr* attr = FFirstAttr; attr; attr = static_cast<TdomAttr*>(attr->FNextSibling)) {
        // Interned names are unique per document, so pointer equality is name equality.
        if (attr->FName == interned) {
            // An equal value is kept as is, which avoids copying it into the arena again.
            if (attr->value() != value) {
                attr->FValue = document->CopyChars(value);
                attr->FValueLength = static_cast<std::uint32_t>(value.size());
            }
            return;
        }
        last = attr;
    }
    // Appending after the last attribute keeps the order in which names were first set.
    TdomAttr* attr = document->NewAttr(interned, value);
    attr->FParent = this;
    if (last) {
        last->FNextSibling = attr;
    } else {
        FFirstAttr = attr;
    }
}

const TdomAttr* TdomElement::getAttributeNode(std::u16string_view name) const {
    // Every attribute name of this document is interned, so an unknown name matches nothing.
    const std::u16string* interned = ownerDocument()->FindName(name);
    if (!interned) {
        return nullptr;
    }
    for (const TdomAttr* attr : attributes()) {
        if (attr->FName == interned) {
            return attr;
        }
    }
    return nullptr;
}

std::u16string_view TdomElement::getAttribute(std::u16string_view name) const {
    const TdomAttr* attr = getAttributeNode(name);
    return attr ? attr->value() : std::u16string_view();
}

// ---- TdomDocument ---------------------------------------------------------------------------

TdomDocument::TdomDocument() : TdomParentNode(TdomNodeType::ntDocument, nullptr) {}

TdomDocument::~TdomDocument() = default;

TdomElement* TdomDocument::documentElement() {
    TdomNode* root = firstChild();
    return root ? root->asElement() : nullptr;
}

const TdomElement* TdomDocument::documentElement() const {
    return const_cast<TdomDocument*>(this)->documentElement();
}

// TNameHash is transparent and the set uses std::equal_to<>, so a view is looked up without
// building a std::u16string.
const std::u16string* TdomDocument::FindName(std::u16string_view name) const {
    auto it = FNames.find(name);
    return it == FNames.end() ? nullptr : &*it;
}

const std::u16string* TdomDocument::InternValidName(std::u16string_view name) {
    // emplace returns the existing entry for a known name; elements of an unordered_set keep their
    // address across rehashing, so the pointer stays valid for the document's life.
    return &*FNames.emplace(name).first;
}

const std::u16string* TdomDocument::InternName(std::u16string_view name) {
    // Known names skip the IsXmlName test; they passed it when first interned.
    if (const std::u16string* known = FindName(name)) {
        return known;
    }
    if (!IsXmlName(name)) {
        Fail(TdomExceptionCode::ecInvalidCharacter);
    }
    return InternValidName(name);
}

const char16_t* TdomDocument::CopyChars(std::u16string_view text) {
    // Checked before the empty test so that every text that gets stored is known to fit the 32-bit
    // length fields.
    CheckedLength(text.size());
    if (text.empty()) {
        // Empty text stores null, which data() and value() turn into an empty view of length 0.
        return nullptr;
    }
    auto* chars =
        static_cast<char16_t*>(FArena.Allocate(text.size() * sizeof(char16_t), alignof(char16_t)));
    std::copy(text.begin(), text.end(), chars);
    return chars;
}

TdomElement* TdomDocument::NewElement(const std::u16string* tagName) {
    // Placement new into the arena; since the types are trivially destructible, nothing has to run
    // when the arena is freed.
    return ::new (FArena.Allocate(sizeof(TdomElement), alignof(TdomElement)))
        TdomElement(this, tagName);
}

TdomAttr* TdomDocument::NewAttr(const std::u16string* name, std::u16string_view value) {
    // Copying the characters first means a length_error throws before any node is allocated.
    const char16_t* chars = CopyChars(value);
    auto* attr = ::new (FArena.Allocate(sizeof(TdomAttr), alignof(TdomAttr))) TdomAttr(this, name);
    attr->FValue = chars;
    attr->FValueLength = static_cast<std::uint32_t>(value.size());
    return attr;
}

TdomElement* TdomDocument::createElement(std::u16string_view tagName) {
    return NewElement(InternName(tagName));
}

TdomText* TdomDocument::createTextNode(std::u16string_view data) {
    auto* text = ::new (FArena.Allocate(sizeof(TdomText), alignof(TdomText))) TdomText(this);
    // An empty data leaves FData null, because appendData returns early on empty input.
    text->appendData(data);
    return text;
}

// names maps a source name pointer to this document's pointer and is shared over one importNode
// call, so each distinct foreign name is interned once.
TdomNode* TdomDocument::ShallowCopy(const TdomNode& source, TNameMap& names) {
    // Names of the source are XML Names already; only their copy in this document is looked up.
    auto nameHere = [&](const std::u16string* name) {
        // Names from this same document are already interned here and are used directly.
        if (source.FOwnerDocument == this) {
            return name;
        }
        auto [it, added] = names.try_emplace(name, nullptr);
        if (added) {
            it->second = InternValidName(*name);
        }
        return it->second;
    };
    switch (source.FNodeType) {
        case TdomNodeType::ntElement: {
            const auto& element = static_cast<const TdomElement&>(source);
            // Only the element and its attributes are copied; children are added by importNode.
            TdomElement* copy = NewElement(nameHere(element.FTagName));
            TdomAttr* last = nullptr;
            for (const TdomAttr* attr : element.attributes()) {
                TdomAttr* attrCopy = NewAttr(nameHere(attr->FName), attr->value());
                attrCopy->FParent = copy;
                if (last) {
                    last->FNextSibling = attrCopy;
                } else {
                    copy->FFirstAttr = attrCopy;
                }
                last = attrCopy;
            }
            return copy;
        }
        case TdomNodeType::ntText:
            return createTextNode(static_cast<const TdomText&>(source).data());
        case TdomNodeType::ntAttribute: {
            const auto& attr = static_cast<const TdomAttr&>(source);
            return NewAttr(nameHere(attr.FName), attr.value());
        }
        default:
            // Documents and the kinds without a node class land here.
            Fail(TdomExceptionCode::ecNotSupported);
    }
}

TdomNode* TdomDocument::importNode(const TdomNode* node, bool deep) {
    if (!node) {
        Fail(TdomExceptionCode::ecNotSupported);
    }
    TNameMap names;
    // The root copy is a loose node: it has no parent and is not in the tree.
    TdomNode* root = ShallowCopy(*node, names);
    if (!deep) {
        return root;
    }
    // Iterative pre-order walk, so that the depth of the source tree cannot exhaust the stack.
    TdomNode* copyParent = root;  // the copy of source's parent
    const TdomNode* source = node->firstChild();
    while (source) {
        TdomNode* copy = ShallowCopy(*source, names);
        // LinkBefore is called without CheckNewChild: each copy is fresh, owned by this document
        // and unlinked, so none of those checks could fail.
        copyParent->LinkBefore(copy, nullptr);
        if (const TdomNode* child = source->firstChild()) {
            source = child;
            copyParent = copy;
            continue;
        }
        // Trace for node R with children A (holding A1) and B: after A1 is copied, A1 has no next,
        // so source climbs to A and copyParent to A's copy, then source moves on to B; after B,
        // climbing reaches R and the walk ends.
        while (source != node && !source->FNextSibling) {
            source = source->FParent;
            // The copy tree mirrors the source tree level by level, so climbing one parent on each
            // side keeps copyParent the copy of source's parent.
            copyParent = copyParent->FParent;
        }
        source = source == node ? nullptr : source->FNextSibling;
    }
    return root;
}

// ---- TDomImplementation ---------------------------------------------------------------------

TDomImplementation::TDomImplementation() = default;
TDomImplementation::~TDomImplementation() = default;

TdomDocument* TDomImplementation::createDocument(std::u16string_view rootName) {
    // Checked here so that a bad name throws before a document is made.
    if (!IsXmlName(rootName)) {
        Fail(TdomExceptionCode::ecInvalidCharacter);
    }
    // Reserving first means push_back cannot throw after the document exists, so a failure leaves
    // the vector as it was.
    FDocuments.reserve(FDocuments.size() + 1);
    // The unique_ptr frees the new document if createElement or appendChild throws.
    std::unique_ptr<TdomDocument> document(new TdomDocument());
    document->appendChild(document->createElement(rootName));
    FDocuments.push_back(std::move(document));
    return FDocuments.back().get();
}

bool TDomImplementation::Forget(const TdomDocument* document) noexcept {
    auto it = std::find_if(FDocuments.begin(), FDocuments.end(),
                           [document](const auto& held) { return held.get() == document; });
    // A null document never matches a held pointer and also gives false.
    if (!document || it == FDocuments.end()) {
        return false;
    }
    // Erasing destroys the unique_ptr, which frees the document and its arena with all its nodes.
    FDocuments.erase(it);
    return true;
}

void TDomImplementation::releaseDocument(TdomDocument* document) {
    if (!Forget(document)) {
        Fail(TdomExceptionCode::ecNotFound);
    }
}

TdomDocumentHandle TDomImplementation::createScopedDocument(std::u16string_view rootName) {
    // The handle's deleter calls Forget, not releaseDocument, so destroying the handle cannot
    // throw.
    return TdomDocumentHandle(createDocument(rootName), TdomDocumentReleaser{this});
}

void TdomDocumentReleaser::operator()(TdomDocument* document) const noexcept {
    // A releaser with a null Factory does nothing; the result of Forget is ignored because a
    // deleter must not throw.
    if (Factory) {
        Factory->Forget(document);
    }
}
