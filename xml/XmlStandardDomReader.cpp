/*
 * Walks a subtree without recursion, using the tree's parent, child and sibling links, and turns
 * each node into handler calls. Enter reports a node on the way down and Leave closes it on the
 * way up. Enter and Leave agree on which elements need an end tag.
 */
#include "XmlStandardDomReader.h"

bool TXmlStandardDomReader::Enter(const TdomNode& node) {
    switch (node.nodeType()) {
        case TdomNodeType::ntElement: {
            const TdomElement& element = *node.asElement();
            // A childless element is reported once, as empty. Leave then skips it, so it gets no
            // second end tag.
            if (!node.firstChild()) {
                return FHandler.EmptyElement(element.tagName(), element.attributes());
            }
            return FHandler.StartElement(element.tagName(), element.attributes());
        }
        case TdomNodeType::ntText:
            return FHandler.Characters(node.asText()->data());
        case TdomNodeType::ntAttribute:
            return FHandler.Attribute(node.asAttr()->name(), node.asAttr()->value());
        case TdomNodeType::ntDocument:
            return FHandler.XmlDeclaration();
        default:
            return true;  // kinds this tree never creates
    }
}

bool TXmlStandardDomReader::Leave(const TdomNode& node) {
    const TdomElement* element = node.asElement();
    // An end tag is written only for an element that got StartElement, that is, one with children.
    return element && node.firstChild() ? FHandler.EndElement(element->tagName()) : true;
}

// For a root a holding an empty b and a text t, the calls are StartElement a, EmptyElement b,
// Characters t, EndElement a.
bool TXmlStandardDomReader::Parse(const TdomNode& root) {
    const TdomNode* node = &root;
    for (;;) {
        if (!Enter(*node)) {
            return false;
        }
        if (const TdomNode* child = node->firstChild()) {
            node = child;
            continue;
        }
        for (;;) {
            if (!Leave(*node)) {
                return false;
            }
            // Checked before the sibling step, so the root's own siblings and parent are never
            // visited.
            if (node == &root) {
                return true;
            }
            if (const TdomNode* next = node->nextSibling()) {
                node = next;
                break;
            }
            // Climbs one level; the next pass of the inner loop closes that parent and looks for
            // its next sibling.
            node = node->parentNode();
        }
    }
}
