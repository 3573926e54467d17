/*
 * Exercises the DOM tree from Dom.h with gtest: node types and names, inserting and moving
 * children, attribute storage, text appends, importing nodes between documents and the factory's
 * document bookkeeping. Each test starts from a fixture whose factory has made one document with a
 * body root element, and builds on that root with helpers such as AddElement and AddText. Dump
 * renders a subtree as compact text and marks any broken parent, sibling or owner link, so most
 * tests check a whole tree in one string comparison. A failing call is checked by the
 * EdomException it raises and by comparing a Dump taken before the call with one taken after.
 */
#include "Dom.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "XmlTestSupport.h"

namespace {

// The tree as text, e.g. body(table[id=t](tr "x")), with every link checked both ways so that a
// broken sibling or parent link shows up as a difference.
std::string Dump(const TdomNode& node) {
    std::string out;
    // Text nodes print as their quoted data and carry neither attributes nor children, so they
    // return at once.
    if (const TdomText* text = node.asText()) {
        return "\"" + U8(text->data()) + "\"";
    }
    out = U8(node.nodeName());
    if (const TdomElement* element = node.asElement()) {
        std::string attrs;
        for (const TdomAttr* attr : element->attributes()) {
            attrs += (attrs.empty() ? "" : ",") + U8(attr->name()) + "=" + U8(attr->value());
            // An attribute listed on an element must point back to that element; otherwise the
            // mark makes the string differ from any expected value.
            if (attr->ownerElement() != element) {
                attrs += "!owner";
            }
        }
        if (!attrs.empty()) {
            out += "[" + attrs + "]";
        }
    }
    // Leaf elements print without parentheses, e.g. td or table[id=t].
    if (!node.hasChildNodes()) {
        return out;
    }
    // The children are gathered twice, once from the child list and once by walking
    // previousSibling from lastChild, so a broken forward or backward link makes the two lists
    // differ.
    std::vector<const TdomNode*> forward;
    for (const TdomNode* child : node.childNodes()) {
        forward.push_back(child);
    }
    std::vector<const TdomNode*> backward;
    for (const TdomNode* child = node.lastChild(); child; child = child->previousSibling()) {
        // Inserting at the front puts the backward walk into document order, so it compares
        // directly with forward.
        backward.insert(backward.begin(), child);
    }
    out += "(";
    for (std::size_t i = 0; i < forward.size(); ++i) {
        out += (i ? " " : "") + Dump(*forward[i]);
        if (forward[i]->parentNode() != &node) {
            out += "!parent";
        }
    }
    out += ")";
    // Also compares the list's own length with the number of items it yielded, which catches a
    // stale count.
    if (forward != backward || node.childNodes().length() != forward.size()) {
        out += "!links";
    }
    return out;
}

class DomTest : public ::testing::Test {
protected:
    TDomImplementation FImpl;
    // FImpl is declared first, so it exists before FDoc is created from it, and FRoot in turn
    // needs FDoc; member initialisers run in declaration order.
    TdomDocument* FDoc = FImpl.createDocument(u"body");
    TdomElement* FRoot = FDoc->documentElement();
};

}  // namespace

TEST_F(DomTest, NodesCarryTheirTypeNumbersAndNames) {
    TdomElement* td = FDoc->createElement(u"td");
    td->setAttribute(u"class", u"a");
    struct Case {
        const TdomNode* node;
        int type;
        std::u16string name;
    } cases[] = {
        {td, 1, u"td"},
        {td->getAttributeNode(u"class"), 2, u"class"},
        {FDoc->createTextNode(u"x"), 3, u"#text"},
        {FDoc, 9, u"#document"},
    };
    // The numbers are the DOM node type codes: 1 element, 2 attribute, 3 text, 9 document.
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.name));
        EXPECT_EQ(static_cast<int>(c.node->nodeType()), c.type);
        EXPECT_EQ(c.node->nodeName(), c.name);
    }
    EXPECT_EQ(FRoot->tagName(), u"body");
    EXPECT_EQ(FDoc->firstChild(), FRoot);
    EXPECT_EQ(FRoot->ownerDocument(), FDoc);
    // A document owns other nodes but has no owner itself, and a node that was created but never
    // inserted has no parent.
    EXPECT_EQ(FDoc->ownerDocument(), nullptr);
    EXPECT_EQ(td->parentNode(), nullptr);
}

TEST_F(DomTest, AppendAndInsertKeepChildOrder) {
    TdomElement* a = AddElement(*FDoc, *FRoot, u"a");
    TdomElement* c = AddElement(*FDoc, *FRoot, u"c");
    // With a reference node, insertBefore places the new node directly in front of it; a null
    // reference, as for the text below, appends at the end.
    FRoot->insertBefore(FDoc->createElement(u"b"), c);
    FRoot->insertBefore(FDoc->createElement(u"first"), a);
    FRoot->insertBefore(FDoc->createTextNode(u"t"), nullptr);
    EXPECT_EQ(Dump(*FRoot), "body(first a b c \"t\")");
    EXPECT_EQ(FRoot->childNodes().item(2)->nodeName(), u"b");
    // Five children sit at indexes 0 to 4, so index 5 is past the end and yields nullptr rather
    // than raising.
    EXPECT_EQ(FRoot->childNodes().item(5), nullptr);
}

TEST_F(DomTest, InsertingANodeTakesItFromItsParent) {
    TdomElement* a = AddElement(*FDoc, *FRoot, u"a");
    TdomElement* b = AddElement(*FDoc, *FRoot, u"b");
    TdomElement* c = AddElement(*FDoc, *FRoot, u"c");
    TdomElement* other = AddElement(*FDoc, *FRoot, u"other");

    // Appending or inserting a node that already has a parent unlinks it first, so it never
    // appears twice.
    FRoot->appendChild(a);  // first to last
    EXPECT_EQ(Dump(*FRoot), "body(b c other a)");
    FRoot->insertBefore(a, b);  // last to first
    EXPECT_EQ(Dump(*FRoot), "body(a b c other)");
    FRoot->insertBefore(c, b);  // within the middle
    EXPECT_EQ(Dump(*FRoot), "body(a c b other)");
    // Moving nodes into another parent detaches them from the old one, so the root keeps only b
    // and other.
    other->appendChild(c);
    other->appendChild(a);
    EXPECT_EQ(Dump(*FRoot), "body(b other(c a))");
    FRoot->insertBefore(b, b);  // before itself: nothing changes
    EXPECT_EQ(Dump(*FRoot), "body(b other(c a))");
    // other holds c then a, so its firstChild is c, which moves out to the end of the root.
    FRoot->appendChild(other->firstChild());
    EXPECT_EQ(Dump(*FRoot), "body(b other(a) c)");
}

// Each failing call raises its message and leaves the whole tree as it was.
TEST_F(DomTest, FailedOperationsRaiseTheirErrorAndChangeNothing) {
    TdomElement* table = AddElement(*FDoc, *FRoot, u"table");
    TdomElement* tr = AddElement(*FDoc, *table, u"tr");
    TdomText* text = AddText(*FDoc, *tr, u"x");
    table->setAttribute(u"id", u"t");
    TdomDocument* otherDoc = FImpl.createDocument(u"body");
    TdomElement* foreign = otherDoc->createElement(u"td");
    TdomElement* loose = FDoc->createElement(u"td");

    // Each case names a call, the message text and the code that its EdomException must carry.
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
        TdomExceptionCode code;
    } cases[] = {
        {"ElementNameWithBlank", [&] { FDoc->createElement(u"my div"); },
         "Invalid character error.", TdomExceptionCode::ecInvalidCharacter},
        {"EmptyElementName", [&] { FDoc->createElement(u""); }, "Invalid character error.",
         TdomExceptionCode::ecInvalidCharacter},
        {"AttributeNameWithLeadingDigit", [&] { table->setAttribute(u"1x", u"v"); },
         "Invalid character error.", TdomExceptionCode::ecInvalidCharacter},
        {"EmptyAttributeName", [&] { table->setAttribute(u"", u"v"); }, "Invalid character error.",
         TdomExceptionCode::ecInvalidCharacter},
        {"AppendToItself", [&] { table->appendChild(table); }, "Hierarchy request error.",
         TdomExceptionCode::ecHierarchyRequest},
        {"AppendAncestor", [&] { tr->appendChild(FRoot); }, "Hierarchy request error.",
         TdomExceptionCode::ecHierarchyRequest},
        {"InsertAncestor", [&] { tr->insertBefore(table, text); }, "Hierarchy request error.",
         TdomExceptionCode::ecHierarchyRequest},
        {"ChildOfText", [&] { text->appendChild(loose); }, "Hierarchy request error.",
         TdomExceptionCode::ecHierarchyRequest},
        {"TextUnderDocument", [&] { FDoc->appendChild(FDoc->createTextNode(u"x")); },
         "Hierarchy request error.", TdomExceptionCode::ecHierarchyRequest},
        {"SecondRootElement", [&] { FDoc->appendChild(loose); }, "Hierarchy request error.",
         TdomExceptionCode::ecHierarchyRequest},
        {"AttributeAsChild",
         [&] { tr->appendChild(FDoc->importNode(table->getAttributeNode(u"id"), false)); },
         "Hierarchy request error.", TdomExceptionCode::ecHierarchyRequest},
        {"DocumentAsChild", [&] { tr->appendChild(otherDoc); }, "Hierarchy request error.",
         TdomExceptionCode::ecHierarchyRequest},
        {"NodeOfOtherDocument", [&] { tr->appendChild(foreign); }, "Wrong document error.",
         TdomExceptionCode::ecWrongDocument},
        {"OtherDocumentsRoot", [&] { tr->insertBefore(otherDoc->documentElement(), text); },
         "Wrong document error.", TdomExceptionCode::ecWrongDocument},
        {"ReferenceIsGrandchild", [&] { table->insertBefore(loose, text); },
         "Node not found error.", TdomExceptionCode::ecNotFound},
        {"ReferenceIsLoose", [&] { table->insertBefore(loose, FDoc->createElement(u"x")); },
         "Node not found error.", TdomExceptionCode::ecNotFound},
        {"ReferenceIsAttribute",
         [&] { table->insertBefore(loose, const_cast<TdomAttr*>(table->getAttributeNode(u"id"))); },
         "Node not found error.", TdomExceptionCode::ecNotFound},
        {"AppendNull", [&] { tr->appendChild(nullptr); }, "Not supported error.",
         TdomExceptionCode::ecNotSupported},
        {"InsertNull", [&] { tr->insertBefore(nullptr, text); }, "Not supported error.",
         TdomExceptionCode::ecNotSupported},
        {"ImportNull", [&] { FDoc->importNode(nullptr, true); }, "Not supported error.",
         TdomExceptionCode::ecNotSupported},
        {"ImportDocument", [&] { FDoc->importNode(otherDoc, false); }, "Not supported error.",
         TdomExceptionCode::ecNotSupported},
    };
    // Taken once after setup and compared after every case, so a call that changed the tree before
    // raising shows up at that case.
    const std::string before = Dump(*FDoc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const EdomException& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.Code(), c.code);
        }
        EXPECT_EQ(Dump(*FDoc), before);
        // Several cases try to insert loose, into the document or before a node that is not a
        // child; none of them may leave it attached.
        EXPECT_EQ(loose->parentNode(), nullptr);
    }
    // Pins the setup shape, so the per-case comparison runs against a known tree; nodes of the
    // other document never appear in it.
    EXPECT_EQ(before, "#document(body(table[id=t](tr(\"x\"))))");
}

TEST_F(DomTest, CreateDocumentRefusesANameThatIsNoXmlName) {
    // Each refused name must raise before a document is registered, so documentCount stays as it
    // was.
    const std::size_t count = FImpl.documentCount();
    for (std::u16string_view name : {u"", u"my div", u"1body"}) {
        SCOPED_TRACE(U8(name));
        try {
            FImpl.createDocument(name);
            ADD_FAILURE() << "no error";
        } catch (const EdomException& e) {
            EXPECT_STREQ(e.what(), "Invalid character error.");
        }
        EXPECT_EQ(FImpl.documentCount(), count);
    }
    // Non-ASCII letters are valid XML name characters, so this two-character name is accepted as a
    // root name.
    TdomDocument* japanese = FImpl.createDocument(u"\u672C\u6587");
    EXPECT_EQ(japanese->documentElement()->tagName(), u"\u672C\u6587");
}

TEST_F(DomTest, ReleasedDocumentsLeaveTheFactory) {
    TdomDocument* second = FImpl.createDocument(u"body");
    // Two documents: the fixture's plus this one.
    EXPECT_EQ(FImpl.documentCount(), 2u);
    FImpl.releaseDocument(second);
    EXPECT_EQ(FImpl.documentCount(), 1u);
    EXPECT_EQ(FDoc->documentElement()->tagName(), u"body");  // the other one is untouched
    try {
        // A released document is no longer known to the factory, so releasing it again raises
        // instead of acting twice.
        FImpl.releaseDocument(second);
        ADD_FAILURE() << "released twice";
    } catch (const EdomException& e) {
        EXPECT_STREQ(e.what(), "Node not found error.");
    }
}

TEST_F(DomTest, ScopedDocumentsAreReleasedAlsoWhenABuildFails) {
    {
        // The handle releases its document when it leaves scope; inside the scope the fixture's
        // document and this one make two.
        TdomDocumentHandle first = FImpl.createScopedDocument(u"body");
        EXPECT_EQ(FImpl.documentCount(), 2u);
        EXPECT_EQ(first->documentElement()->tagName(), u"body");
    }
    EXPECT_EQ(FImpl.documentCount(), 1u);
    try {
        TdomDocumentHandle doc = FImpl.createScopedDocument(u"body");
        // createElement raises on the blank in the name; unwinding destroys the handle, which must
        // still release its document, as the count of 1 below shows.
        doc->documentElement()->appendChild(doc->createElement(u"my div"));
        ADD_FAILURE() << "no error";
    } catch (const EdomException& e) {
        EXPECT_STREQ(e.what(), "Invalid character error.");
    }
    EXPECT_EQ(FImpl.documentCount(), 1u);
}

TEST_F(DomTest, FirstChildElementNamedMatchesExactlyAndSkipsOtherKinds) {
    AddText(*FDoc, *FRoot, u"tbody");
    TdomElement* tfoot = AddElement(*FDoc, *FRoot, u"tfoot");
    TdomElement* first = AddElement(*FDoc, *FRoot, u"tbody");
    AddElement(*FDoc, *FRoot, u"tbody");
    AddElement(*FDoc, *first, u"deep");
    // Only element children count: the leading text whose data is tbody is skipped, and the second
    // tbody element is never reached.
    EXPECT_EQ(FRoot->firstChildElementNamed(u"tbody"), first);
    EXPECT_EQ(FRoot->firstChildElementNamed(u"tfoot"), tfoot);
    // Names match case-sensitively and only among direct children; #text, the name of text nodes,
    // never matches, and a text node, having no children, gives nullptr.
    EXPECT_EQ(FRoot->firstChildElementNamed(u"TBODY"), nullptr);
    EXPECT_EQ(FRoot->firstChildElementNamed(u"deep"), nullptr);
    EXPECT_EQ(FRoot->firstChildElementNamed(u"#text"), nullptr);
    EXPECT_EQ(FDoc->createTextNode(u"x")->firstChildElementNamed(u"x"), nullptr);
}

TEST_F(DomTest, SetAttributeReplacesInPlaceOrAppends) {
    TdomElement* td = AddElement(*FDoc, *FRoot, u"td");
    td->setAttribute(u"id", u"1");
    td->setAttribute(u"class", u"a");
    // The name differs from class only by case, so it becomes a separate attribute.
    td->setAttribute(u"Class", u"case matters");
    td->setAttribute(u"class", u"b");
    // Setting an existing name replaces its value where it stands: id stays first and class second
    // after later writes, and an empty value is kept, not removed.
    td->setAttribute(u"id", u"");
    td->setAttribute(u"\u5217", u"\"<&>\r\n");
    // Dump shows values unescaped, so the quote, the markup characters and CR LF come through
    // exactly as stored.
    EXPECT_EQ(Dump(*td), "td[id=,class=b,Class=case matters,\u5217=\"<&>\r\n]");
    EXPECT_EQ(td->getAttribute(u"class"), u"b");
    // A missing name and a name in other letter case both give an empty string, which getAttribute
    // cannot tell apart from an empty value; hasAttribute can.
    EXPECT_EQ(td->getAttribute(u"missing"), u"");
    EXPECT_EQ(td->getAttribute(u"CLASS"), u"");
    EXPECT_TRUE(td->hasAttribute(u"id"));
    EXPECT_FALSE(td->hasAttribute(u"missing"));
    EXPECT_EQ(td->attributes().length(), 4u);
    EXPECT_EQ(td->attributes().item(1)->name(), u"class");
    EXPECT_EQ(td->attributes().item(4), nullptr);
    // An attribute is reached through its owner element rather than as a child, so its parentNode
    // stays null.
    EXPECT_EQ(td->getAttributeNode(u"id")->parentNode(), nullptr);  // attributes have no parent
}

TEST_F(DomTest, AppendDataExtendsTextAndEarlierViewsStayValid) {
    TdomText* first = FDoc->createTextNode();
    EXPECT_EQ(first->data(), u"");
    first->appendData(u"ab");
    // A view into the data taken now must still read ab after the later appends, which may move
    // the storage of first.
    const std::u16string_view before = first->data();
    TdomText* second = FDoc->createTextNode(u"\u8868");
    first->appendData(u"cd");           // not the newest allocation: moved
    first->appendData(first->data());   // from itself
    second->appendData(first->data());  // from another text
    second->appendData(u"");
    // ab, then cd, then the text doubled gives abcdabcd, 8 code units; second keeps its own
    // character and adds the same eight.
    EXPECT_EQ(first->data(), u"abcdabcd");
    EXPECT_EQ(first->length(), 8u);
    EXPECT_EQ(second->data(), u"\u8868abcdabcd");
    EXPECT_EQ(before, u"ab");
}

TEST_F(DomTest, ImportNodeCopiesAttributesAlwaysAndChildrenOnlyDeep) {
    TdomElement* table = AddElement(*FDoc, *FRoot, u"table");
    table->setAttribute(u"summary", u"s");
    table->setAttribute(u"id", u"t");
    TdomElement* tr = AddElement(*FDoc, *table, u"tr");
    AddText(*FDoc, *AddElement(*FDoc, *tr, u"td"), u"a");
    AddElement(*FDoc, *tr, u"th")->setAttribute(u"scope", u"col");
    AddText(*FDoc, *table, u"tail");
    const std::string source = Dump(*FRoot);

    TdomDocument* target = FImpl.createDocument(u"body");
    // A shallow import copies the element and its attributes but no children; a deep one also
    // copies every descendant with its attributes and texts.
    TdomNode* shallow = target->importNode(table, false);
    TdomNode* deep = target->importNode(table, true);
    // Importing into the node's own document still makes a new copy, owned by FDoc.
    TdomNode* sameDoc = FDoc->importNode(tr, true);
    TdomNode* text = target->importNode(tr->firstChild()->firstChild(), true);
    // An imported attribute is a free copy: same name and value, but no ownerElement.
    TdomNode* attr = target->importNode(table->getAttributeNode(u"id"), false);

    EXPECT_EQ(Dump(*shallow), "table[summary=s,id=t]");
    EXPECT_EQ(Dump(*deep), "table[summary=s,id=t](tr(td(\"a\") th[scope=col]) \"tail\")");
    EXPECT_EQ(Dump(*sameDoc), "tr(td(\"a\") th[scope=col])");
    EXPECT_EQ(Dump(*text), "\"a\"");
    EXPECT_EQ(attr->asAttr()->name(), u"id");
    EXPECT_EQ(attr->asAttr()->value(), u"t");
    EXPECT_EQ(attr->asAttr()->ownerElement(), nullptr);
    for (const TdomNode* copy : {shallow, deep, text, attr}) {
        EXPECT_EQ(copy->ownerDocument(), target);
        EXPECT_EQ(copy->parentNode(), nullptr);
    }
    EXPECT_EQ(deep->firstChild()->ownerDocument(), target);
    EXPECT_EQ(sameDoc->ownerDocument(), FDoc);
    // Importing only reads the source, so the original tree is unchanged.
    EXPECT_EQ(Dump(*FRoot), source);
    // The copies are nodes of the target like any other.
    target->documentElement()->appendChild(deep);
    // The copy can be attached and changed, and the change does not reach the source table.
    deep->asElement()->setAttribute(u"id", u"copy");
    EXPECT_EQ(table->getAttribute(u"id"), u"t");
}

// A chain far deeper than any stack frame budget: copying and writing must not recurse.
TEST_F(DomTest, DeepTreesAreImportedWithoutRecursion) {
    // Built from the leaf up: appending under a deep node walks all its ancestors.
    constexpr int kDepth = 200000;
    // Each new element takes the chain built so far as its only child, so the text x ends up as
    // the bottom leaf.
    TdomNode* node = FDoc->createTextNode(u"x");
    for (int i = 0; i < kDepth; ++i) {
        TdomElement* parent = FDoc->createElement(u"e");
        parent->appendChild(node);
        node = parent;
    }
    FRoot->appendChild(node);
    TdomDocument* target = FImpl.createDocument(u"body");
    const TdomNode* copy = target->importNode(FRoot, true);
    int depth = 0;
    // Follows first children from the copied body down to the text leaf, counting one per element.
    for (const TdomNode* n = copy->firstChild(); n->asElement(); n = n->firstChild()) {
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    const std::string written = WriteToString(*copy);
    // Worked size: <body> and </body> are 6 and 7 bytes, 13 together; each e adds <e></e>, 7
    // bytes; the leaf text x adds 1.
    EXPECT_EQ(written.size(), 13u + kDepth * 7u + 1u);
    EXPECT_EQ(written.substr(0, 9), "<body><e>");
}

TEST_F(DomTest, MovingTheRootElementUnderAnElementLeavesTheDocumentWithoutOne) {
    TdomElement* holder = FDoc->createElement(u"holder");
    // Appending the root element under another element unlinks it from the document, which is then
    // left with no element child.
    holder->appendChild(FRoot);
    EXPECT_EQ(FDoc->documentElement(), nullptr);
    TdomElement* newRoot = FDoc->createElement(u"html");
    // With no element child left, the document accepts a new root, unlike the SecondRootElement
    // case where body was still in place.
    FDoc->appendChild(newRoot);
    EXPECT_EQ(FDoc->documentElement(), newRoot);
    EXPECT_EQ(FDoc->childNodes().length(), 1u);
}
