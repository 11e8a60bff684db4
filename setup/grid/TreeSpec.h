// What a setup tree shows, apart from any widget: the painters build one
// from the working copies and one adapter (setup/ui/TreeSpecView.h) draws it
// into a tree widget, rebuilt from nothing. The pages find a node again by
// its key, which never changes with the language.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TreeSpec {
    struct Node {
        std::string key{};
        std::string parent{};  // the parent's key; empty for a top node
        std::string text{};
        int16_t picture = 0;   // number in the window's picture list (from 1); 0: none
        bool checked = false;  // shown only in a tree with check boxes
        bool expanded = false;

        bool operator==(const Node&) const = default;
    };

    // In the order they were added: each node after its parent, as the last
    // of its parent's children so far.
    std::vector<Node> nodes{};
    bool checkBoxes = false;

    // Adds node as the last child of its parent. False, adding nothing, when
    // its key is empty or already in the tree, or its parent is not.
    bool Add(Node node);
    // Index of the node with this key in nodes; -1 when there is none.
    int32_t IndexOf(const std::string& key) const;
    Node* Find(const std::string& key);
    const Node* Find(const std::string& key) const;
    bool HasChildren(size_t index) const;
    // Expands every ancestor of the node, so that it shows.
    void MakeVisible(const std::string& key);

    bool operator==(const TreeSpec&) const = default;
};
