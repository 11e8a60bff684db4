// Whether the texts of a part of a window show whole, as the operator sees
// them: every caption, button text, list entry, group title, grid header,
// grid cell and tree node measured in the widget's own font against the
// room its style leaves the text, a caption cut to its control (its "~"
// and the whole text in its tool tip), a text or a field that another
// widget lies over, and one that runs past the edge of a frame that holds
// it or of the view that shows it.
//
//   EXPECT_THAT(textfits::CutTexts(page), testing::IsEmpty());
//
// Each finding is one line naming the widget, the text and what is wrong.
// Only widgets that show (visible up to the part's window) count; a line
// box's own text may scroll and is not measured, but a box covered by
// another widget is a finding.
#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace textfits {

namespace detail {

inline std::string NameOf(const QWidget* w) {
    const QString name = w->objectName();
    return std::string(w->metaObject()->className()) + (name.isEmpty() ? "" : " " + name.toStdString());
}

inline QString Plain(QString text) {
    // The mnemonic's mark takes no room.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The widest line of a text.
inline double Width(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

class Walker {
public:
    static constexpr double kUnseen = 0.5;

    explicit Walker(const QWidget* part) : window_(part->window()) {}

    std::vector<std::string> found;

    void Visit(const QWidget* w) {
        if (!w->isVisibleTo(window_) && w != window_) return;
        if (auto* label = qobject_cast<const QLabel*>(w))
            Label(label);
        else if (auto* box = qobject_cast<const QComboBox*>(w))
            Combo(box);
        else if (auto* group = qobject_cast<const QGroupBox*>(w))
            Group(group);
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            Button(button);
        else if (auto* table = qobject_cast<const QTableView*>(w))
            Table(table);
        else if (auto* tree = qobject_cast<const QTreeView*>(w))
            Tree(tree);
        else if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
            Shows(w, QRectF(w->rect()), "its box");
        for (const QObject* child : w->children()) {
            auto* cw = qobject_cast<const QWidget*>(child);
            // A table's own parts are walked with it.
            if (cw && !cw->isWindow() && !qobject_cast<const QAbstractScrollArea*>(w)) Visit(cw);
        }
    }

private:
    void Report(const QWidget* w, const QString& text, const std::string& why) {
        found.push_back(NameOf(w) + " \"" + text.toStdString() + "\": " + why);
    }

    // The text needs `needs` pixels of the `room` given it. An item view
    // elides a text that overruns its room by any fraction; a caption is
    // clipped, which a fraction of a pixel does not show.
    bool Fits(const QWidget* w, const QString& text, double needs, double room, const char* what = "",
              bool elides = false) {
        if (needs <= room + (elides ? 0.0 : kUnseen)) return true;
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, "needs %.1f px, has %.0f", needs, room);
        Report(w, text, std::string(what) + numbers);
        return false;
    }

    // A caption cut to its control keeps the whole text as its tool tip.
    void CutCaption(const QWidget* w, const QString& text) {
        const QString whole = w->toolTip();
        if (!whole.isEmpty() && text != whole && text.endsWith(QLatin1Char('~')))
            Report(w, text, "cut from \"" + whole.toStdString() + "\"");
    }

    // Nothing lies over `box` (in w's coordinates) and no frame that holds
    // w ends before it.
    void Shows(const QWidget* w, QRectF box, const QString& text) {
        const QWidget* level = w;
        while (level != window_ && level->parentWidget() != nullptr) {
            const QWidget* parent = level->parentWidget();
            box.translate(level->pos());
            if (!QRectF(parent->rect()).contains(box.adjusted(0.5, 0.5, -0.5, -0.5))) {
                Report(w, text, "runs past the edge of " + NameOf(parent));
                return;
            }
            const QObjectList& siblings = parent->children();
            for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(level)) + 1; i < siblings.size(); ++i) {
                auto* over = qobject_cast<const QWidget*>(siblings[i]);
                if (!over || over->isWindow() || !over->isVisibleTo(window_)) continue;
                if (QRectF(over->geometry()).intersects(box.adjusted(0.5, 0.5, -0.5, -0.5))) {
                    Report(w, text, "covered by " + NameOf(over));
                    return;
                }
            }
            level = parent;
        }
    }

    // Where a text of `needs` pixels and `lines` lines stands in `room`.
    static QRectF Placed(const QRect& room, double needs, double height, Qt::Alignment align) {
        double x = room.left();
        if (align & Qt::AlignHCenter)
            x += (room.width() - needs) / 2;
        else if (align & Qt::AlignRight)
            x += room.width() - needs;
        double y = room.top();
        if (align & Qt::AlignVCenter)
            y += (room.height() - height) / 2;
        else if (align & Qt::AlignBottom)
            y += room.height() - height;
        return {x, y, std::min<double>(needs, room.width()), std::min<double>(height, room.height())};
    }

    void Label(const QLabel* label) {
        const QString text = Plain(label->text());
        if (text.isEmpty() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return;
        CutCaption(label, text);
        QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                    -label->margin());
        const QFontMetricsF metrics(label->font());
        if (label->indent() > 0)
            room.adjust(label->indent(), 0, 0, 0);
        else if (label->indent() < 0 && label->frameWidth() > 0)
            room.adjust(static_cast<int>(metrics.horizontalAdvance(QLatin1Char('x')) / 2), 0, 0, 0);
        double needs = Width(label->font(), text);
        double height = metrics.height() * (text.count(QLatin1Char('\n')) + 1);
        if (label->wordWrap()) {
            // Each word on a line, and the lines within the label's height.
            double widest = 0;
            for (const QString& word :
                 text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                widest = std::max(widest, metrics.horizontalAdvance(word));
            if (!Fits(label, text, widest, room.width(), "a word ")) return;
            height = metrics.boundingRect(QRectF(room), Qt::TextWordWrap | label->alignment(), text).height();
            needs = std::min<double>(needs, room.width());
            if (!Fits(label, text, height, room.height(), "its lines' height ")) return;
        } else if (!Fits(label, text, needs, room.width())) {
            return;
        }
        Shows(label, Placed(room, needs, height, label->alignment()), text);
    }

    void Button(const QAbstractButton* button) {
        if (qobject_cast<const QToolButton*>(button)) return;
        const QString text = Plain(button->text());
        if (text.isEmpty()) {
            Shows(button, QRectF(button->rect()), button->toolTip());
            return;
        }
        CutCaption(button, text);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QRadioButton*>(button))
            contents = QStyle::SE_RadioButtonContents;
        else if (qobject_cast<const QCheckBox*>(button))
            contents = QStyle::SE_CheckBoxContents;
        QRect room = button->style()->subElementRect(contents, &option, button);
        if (!button->icon().isNull()) room.adjust(button->iconSize().width() + 4, 0, 0, 0);
        const double needs = Width(button->font(), text);
        if (!Fits(button, text, needs, room.width())) return;
        const Qt::Alignment align =
            contents == QStyle::SE_PushButtonContents ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
        Shows(button, Placed(room, needs, QFontMetricsF(button->font()).height(), align), text);
    }

    void Combo(const QComboBox* box) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.frame = box->hasFrame();
        option.currentText = box->currentText();
        option.iconSize = box->iconSize();
        option.subControls = QStyle::SC_All;
        QRect room =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        // The label is drawn a pixel in from each side.
        room.adjust(1, 0, -1, 0);
        bool fits = true;
        // Each entry shows in the box once chosen.
        for (int i = 0; i < box->count(); ++i) {
            const QString text = box->itemText(i);
            if (text.isEmpty()) continue;
            const int icon = box->itemIcon(i).isNull() ? 0 : box->iconSize().width() + 4;
            const QFont font = box->itemData(i, Qt::FontRole).isValid()
                                   ? box->itemData(i, Qt::FontRole).value<QFont>()
                                   : box->font();
            fits = Fits(box, text, Width(font, text), room.width() - icon,
                        i == box->currentIndex() ? "shown: " : "an entry: ") &&
                   fits;
        }
        if (fits) Shows(box, QRectF(box->rect()), box->currentText());
    }

    void Group(const QGroupBox* group) {
        const QString text = Plain(group->title());
        if (text.isEmpty()) return;
        CutCaption(group, text);
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.textAlignment = group->alignment();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (group->isFlat()) option.features |= QStyleOptionFrame::Flat;
        const QRect label =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        const double needs = Width(group->font(), text);
        if (!Fits(group, text, needs, group->width() - label.left())) return;
        Shows(group, Placed(label, needs, label.height(), Qt::AlignLeft | Qt::AlignVCenter), text);
    }

    // A column's header text within its section.
    void HeaderFits(const QHeaderView* header, int c) {
        if (!header->isVisibleTo(window_) || header->isSectionHidden(c) || header->sectionSize(c) <= 0)
            return;
        const QAbstractItemModel* model = header->model();
        const QString text = model->headerData(c, Qt::Horizontal).toString();
        if (text.isEmpty()) return;
        const QVariant font = model->headerData(c, Qt::Horizontal, Qt::FontRole);
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        Fits(header, text, Width(font.isValid() ? font.value<QFont>() : header->font(), text),
             header->sectionSize(c) - 2 * margin, ("column " + std::to_string(c) + " header: ").c_str(),
             true);
    }

    // How the view and its delegate dress an item for drawing: both keep it
    // to their heirs, so it is reached through a pointer to the member as
    // an heir names it.
    struct ViewOption : QAbstractItemView {
        using QAbstractItemView::initViewItemOption;
    };
    struct DelegateOption : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
    };

    // Each node that shows (its parents open), in the room its delegate
    // draws its text in: the node's place less its indentation, its check
    // mark and its picture, and the text's margins; a wrapping view
    // breaks it into lines, which must stand within the node's height.
    void Tree(const QTreeView* tree) {
        Shows(tree, QRectF(tree->rect()), "its tree");
        const QAbstractItemModel* model = tree->model();
        if (model == nullptr) return;
        for (int c = 0; c < model->columnCount(); ++c) HeaderFits(tree->header(), c);
        const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
        std::vector<QModelIndex> open = {QModelIndex()};
        while (!open.empty()) {
            const QModelIndex parent = open.back();
            open.pop_back();
            for (int r = 0; r < model->rowCount(parent); ++r) {
                if (tree->isRowHidden(r, parent)) continue;
                const QModelIndex first = model->index(r, 0, parent);
                if (tree->isExpanded(first)) open.push_back(first);
                for (int c = 0; c < model->columnCount(parent); ++c) {
                    if (tree->isColumnHidden(c) || tree->columnWidth(c) <= 0) continue;
                    Node(tree, model->index(r, c, parent), margin);
                }
            }
        }
    }

    void Node(const QTreeView* tree, const QModelIndex& index, int margin) {
        const QString text = index.data().toString();
        if (text.isEmpty()) return;
        QStyleOptionViewItem option;
        (tree->*&ViewOption::initViewItemOption)(&option);
        option.rect = tree->visualRect(index);
        if (auto* delegate = qobject_cast<QStyledItemDelegate*>(tree->itemDelegateForIndex(index)))
            (delegate->*&DelegateOption::initStyleOption)(&option, index);
        const QRect room = tree->style()
                               ->subElementRect(QStyle::SE_ItemViewItemText, &option, tree)
                               .adjusted(margin, 0, -margin, 0);
        const std::string where = "node " + ItemPath(index) + ": ";
        const QFontMetricsF metrics(option.font);
        double needs = Width(option.font, text);
        if (option.features & QStyleOptionViewItem::WrapText) {
            // Broken into lines as the style breaks it.
            QTextLayout layout(text, option.font);
            QTextOption breaks;
            breaks.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(breaks);
            double height = 0;
            double widest = 0;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(room.width());
                height += metrics.leading() + line.height();
                widest = std::max(widest, line.naturalTextWidth());
            }
            layout.endLayout();
            if (!Fits(tree, text, widest, room.width(), (where + "a line ").c_str(), true)) return;
            if (!Fits(tree, text, height, room.height(), (where + "its lines' height ").c_str(), true))
                return;
            needs = widest;
        } else if (!Fits(tree, text, needs, room.width(), where.c_str(), true)) {
            return;
        }
        // A text past the view's edge shows only when scrolled to.
        if (room.left() + needs > tree->viewport()->width() + kUnseen)
            Report(tree, text, where + "runs past the view's edge");
    }

    static std::string ItemPath(const QModelIndex& index) {
        std::string path = std::to_string(index.row());
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            path = std::to_string(up.row()) + "." + path;
        return path;
    }

    void Table(const QTableView* table) {
        Shows(table, QRectF(table->rect()), "its grid");
        const QAbstractItemModel* model = table->model();
        if (model == nullptr) return;
        const QHeaderView* header = table->horizontalHeader();
        const int textMargin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
        const int grid = table->showGrid() ? 1 : 0;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (table->isColumnHidden(c) || table->columnWidth(c) <= 0) continue;
            const std::string column = "column " + std::to_string(c) + " ";
            HeaderFits(header, c);
            // A grid that cannot scroll sideways shows no column past its edge.
            if (table->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                header->sectionPosition(c) + table->columnWidth(c) > table->viewport()->width())
                Report(table, model->headerData(c, Qt::Horizontal).toString(),
                       column + "runs past the grid's edge, which does not scroll");
            for (int r = 0; r < model->rowCount(); ++r) {
                if (table->isRowHidden(r)) continue;
                const QModelIndex index = model->index(r, c);
                const QString text = index.data().toString();
                if (text.isEmpty()) continue;
                const QVariant font = index.data(Qt::FontRole);
                Fits(table, text, Width(font.isValid() ? font.value<QFont>() : table->font(), text),
                     table->columnWidth(c) - grid - 2 * textMargin,
                     (column + "row " + std::to_string(r) + ": ").c_str(), true);
            }
        }
    }

    const QWidget* window_;
};

}  // namespace detail

// What does not show whole in `part` and every widget in it.
inline std::vector<std::string> CutTexts(const QWidget* part) {
    detail::Walker walker(part);
    walker.Visit(part);
    return walker.found;
}

}  // namespace textfits
