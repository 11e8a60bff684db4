#include "setup/grid/TreeSpec.h"

bool TreeSpec::Add(Node node) {
    if (node.key.empty() || IndexOf(node.key) >= 0) return false;
    if (!node.parent.empty() && IndexOf(node.parent) < 0) return false;
    // The adapter adds the nodes in this order, each as the last child of
    // its parent.
    nodes.push_back(std::move(node));
    return true;
}

int32_t TreeSpec::IndexOf(const std::string& key) const {
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].key == key) return static_cast<int32_t>(i);
    }
    return -1;
}

TreeSpec::Node* TreeSpec::Find(const std::string& key) {
    const int32_t i = IndexOf(key);
    return i < 0 ? nullptr : &nodes[static_cast<size_t>(i)];
}

const TreeSpec::Node* TreeSpec::Find(const std::string& key) const {
    const int32_t i = IndexOf(key);
    return i < 0 ? nullptr : &nodes[static_cast<size_t>(i)];
}

bool TreeSpec::HasChildren(size_t index) const {
    const std::string& key = nodes.at(index).key;
    for (const Node& n : nodes) {
        if (n.parent == key) return true;
    }
    return false;
}

void TreeSpec::MakeVisible(const std::string& key) {
    const Node* node = Find(key);
    // Bounded by the node count: a parent always comes before its child.
    for (size_t steps = 0; node != nullptr && !node->parent.empty() && steps < nodes.size(); ++steps) {
        Node* parent = Find(node->parent);
        if (parent == nullptr) break;
        parent->expanded = true;
        node = parent;
    }
}
