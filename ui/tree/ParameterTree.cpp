#include "ui/tree/ParameterTree.h"

#include "ui/tree/ParameterTreeModel.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <optional>

namespace zr {

// Qt changes the selection without asking anyone first. This model asks the tree's changing
// handler before the current node moves, so a refused change leaves current node, selection
// and the editor's pending values exactly as they were.
class GuardedSelectionModel final : public QItemSelectionModel
{
public:
    using QItemSelectionModel::QItemSelectionModel;

    std::function<bool(const QModelIndex&)> guard;
    bool bypass = false;

    void setCurrentIndex(const QModelIndex& clicked, QItemSelectionModel::SelectionFlags command) override
    {
        // A click in an optional column means the row's node: the current index stays in the
        // name column, so the same row is never asked about again.
        const QModelIndex index = clicked.siblingAtColumn(ParameterTreeModel::NameColumn);
        if (index != currentIndex() && !bypass && guard) {
            if (m_asking)
                return;
            m_asking = true;
            const bool allowed = guard(index);
            m_asking = false;
            if (!allowed)
                return;
        }
        // The current node is the selected node: moving the cursor alone would split them. The
        // selection holds the node's name cell only; the delegate paints the row's other cells.
        if (index.isValid())
            command = QItemSelectionModel::ClearAndSelect;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        select(QItemSelection(index, index), command);
    }

    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override
    {
        // Only the current node may become selected; a mouse press whose move was refused
        // would otherwise select the clicked row behind the guard's back.
        if (command & QItemSelectionModel::Select)
            for (const QModelIndex& index : selection.indexes())
                if (index.siblingAtColumn(ParameterTreeModel::NameColumn) != currentIndex())
                    return;
        // A row's selection is its name cell, whichever cells the view asked for.
        QItemSelection names;
        for (const QItemSelectionRange& range : selection)
            names.select(QModelIndex(range.topLeft()).siblingAtColumn(ParameterTreeModel::NameColumn),
                         QModelIndex(range.bottomRight()).siblingAtColumn(ParameterTreeModel::NameColumn));
        QItemSelectionModel::select(names, command & ~QItemSelectionModel::Rows);
    }

private:
    bool m_asking = false;
};

namespace {

// Draws the label in the tree's colours: blue bold top level, the profile colour below it;
// yellow bold or white on the highlight when selected.
class ParameterTreeDelegate final : public QStyledItemDelegate
{
public:
    ParameterTreeDelegate(const ParameterTreeModel& model, QTreeView& view, const QBrush& highlight)
        : QStyledItemDelegate(&view), m_model(model), m_view(view), m_highlight(highlight)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != ParameterTreeModel::NameColumn) {
            paintCell(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool topLevel = !index.parent().isValid();
        // The selection is shown only while the tree has the focus.
        const bool selected = (opt.state & QStyle::State_Selected) && m_view.hasFocus();
        const ParameterTreeModel::Label label = m_model.label(index);
        QFont font = opt.font;
        font.setBold(label.bold);
        // Changed from the default: italics, so the profile colours keep their meaning.
        const bool changed = m_model.changedFromDefault(index);
        font.setItalic(changed);
        const QString& text = label.text;
        const QFontMetrics& metrics = fontMetrics(opt.font, label.bold);
        QRect textRect = opt.rect;
        // Italic glyphs lean a little past the upright advance.
        const int slant = changed ? metrics.height() / 4 : 0;
        textRect.setWidth(qMin(opt.rect.width(), metrics.horizontalAdvance(text) + 4 + slant));

        painter->save();
        QColor textColour;
        if (selected) {
            painter->fillRect(textRect, m_highlight);
        } else if (m_model.isUnread(index)) {
            // Holding a substitute, not a value read: a background, so colour and italics keep
            // their meanings.
            painter->fillRect(textRect, QColor(0xFF, 0xDC, 0xA0));
        }
        if (selected) {
            textColour = topLevel ? QColor(0xFF, 0xFF, 0x00) : QColor(0xFF, 0xFF, 0xFF);
        } else {
            const NodeData* node = m_model.nodeData(index);
            textColour = topLevel ? QColor(0x00, 0x00, 0xFF) : node->profile->textColour;
        }
        painter->setFont(font);
        painter->setPen(textColour);
        painter->drawText(textRect.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Runs for every visible row on each layout: measure the widest form in bold, no member walk.
        const QFontMetrics& metrics = fontMetrics(option.font, true);
        const QString text =
            index.column() == ParameterTreeModel::NameColumn ? m_model.widestLabel(index) : m_model.cellText(index);
        // The view asks again on every geometry update; shaping the same label each time dominated a build.
        const auto cached = m_widths.constFind(text);
        int width = 0;
        if (cached != m_widths.cend()) {
            width = *cached;
        } else {
            // Values read again and again must not grow it without end.
            if (m_widths.size() >= kMaxCachedWidths)
                m_widths.clear();
            width = metrics.horizontalAdvance(text);
            m_widths.insert(text, width);
        }
        return QSize(width + 6, qMax(16, metrics.height() + 2));
    }

private:
    // An optional column: the id or the value in the row's colour, italic when changed from the
    // default, on the unread background; the selection fills the whole cell, as it does the label.
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const QString text = m_model.cellText(index);
        const bool selected =
            m_view.selectionModel()->isSelected(index.siblingAtColumn(ParameterTreeModel::NameColumn)) &&
            m_view.hasFocus();
        const bool unread = index.column() == ParameterTreeModel::ValueColumn && m_model.isUnread(index);
        const bool changed = index.column() == ParameterTreeModel::ValueColumn && m_model.changedFromDefault(index);
        const NodeData* node = m_model.nodeData(index);
        painter->save();
        if (selected)
            painter->fillRect(option.rect, m_highlight);
        else if (unread)
            painter->fillRect(option.rect, QColor(0xFF, 0xDC, 0xA0));
        QFont font = option.font;
        font.setItalic(changed);
        painter->setFont(font);
        painter->setPen(selected ? QColor(0xFF, 0xFF, 0xFF) : node->profile->textColour);
        const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, option.rect.width() - 4);
        painter->drawText(option.rect.adjusted(2, 1, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          shown);
        painter->restore();
    }

    const QFontMetrics& fontMetrics(const QFont& font, bool bold) const
    {
        if (!m_metrics || m_font != font) {
            m_font = font;
            QFont boldFont = font;
            boldFont.setBold(true);
            m_metrics.emplace(font);
            m_boldMetrics.emplace(boldFont);
            m_widths.clear();
        }
        return bold ? *m_boldMetrics : *m_metrics;
    }

    mutable QFont m_font;
    mutable std::optional<QFontMetrics> m_metrics;
    mutable std::optional<QFontMetrics> m_boldMetrics;
    static constexpr qsizetype kMaxCachedWidths = 8192;
    mutable QHash<QString, int> m_widths;
    const ParameterTreeModel& m_model;
    QTreeView& m_view;
    QBrush m_highlight;
};

} // namespace

ParameterTree::ParameterTree(QWidget* parent)
    : QTreeView(parent), m_model(new ParameterTreeModel(this)), m_selection(new GuardedSelectionModel(m_model, this))
{
    setObjectName(QStringLiteral("TreeView1"));
    setModel(m_model);
    setSelectionModel(m_selection);
    // The style would paint the selected row's indentation and branch in the highlight; only the
    // label shows the selection (drawn by the delegate, and only with the focus).
    const QBrush highlight = palette().brush(QPalette::Active, QPalette::Highlight);
    QPalette noRowHighlight = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        noRowHighlight.setBrush(group, QPalette::Highlight, Qt::transparent);
    setPalette(noRowHighlight);
    setItemDelegate(new ParameterTreeDelegate(*m_model, *this, highlight));
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setIndentation(19);
    setUniformRowHeights(true);
    setMouseTracking(true);
    setMinimumSize(20, 394);
    resize(188, height());
    // The column is as wide as its labels (see showEvent).
    header()->setStretchLastSection(false);
    // Width from the rows in view only: measuring every label of a large template costs a frame.
    header()->setResizeContentsPrecision(0);

    connect(m_selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current); });
    // Drawing depends on the focus (the selection is hidden without it).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old == this || now == this)
            viewport()->update();
    });
}

ParameterTree::~ParameterTree() = default;

void ParameterTree::showEvent(QShowEvent* event)
{
    // Sized to its contents once shown: a header measures its (hidden) section with a bold font,
    // and the tree starts on a page that is not shown, so measuring earlier would load a font
    // for nothing on the window's start.
    if (!m_sizedToContents) {
        m_sizedToContents = true;
        header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    }
    QTreeView::showEvent(event);
}

void ParameterTree::setChangingHandler(ChangingHandler handler)
{
    if (!handler) {
        m_selection->guard = nullptr;
        return;
    }
    m_selection->guard = [this, handler = std::move(handler)](const QModelIndex& target) {
        return handler(m_model->nodeData(target));
    };
}

void ParameterTree::clearTree()
{
    Q_EMIT nodesAboutToBeReleased();
    m_selection->bypass = true;
    m_model->clear();
    m_selection->bypass = false;
}

void ParameterTree::buildParameterTree(ConfigElement* root)
{
    Q_EMIT nodesAboutToBeReleased();
    m_selection->bypass = true;
    m_building = true;
    try {
        m_model->build(root);
    } catch (...) {
        m_building = false;
        m_selection->bypass = false;
        throw;
    }
    applyExpansionRules();
    m_building = false;
    const QModelIndex first = m_model->index(0, 0);
    if (first.isValid()) {
        scrollTo(first);
        m_selection->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
    }
    m_selection->bypass = false;
    if (!first.isValid())
        Q_EMIT selectedNodeChanged(nullptr);
    Q_EMIT treeBuilt();
}

void ParameterTree::applyExpansionRules()
{
    collapseAll();
    for (const QModelIndex& index : m_model->defaultExpandedIndexes())
        expand(index);
}

const NodeData* ParameterTree::selectedNode() const
{
    return m_model->nodeData(m_selection->currentIndex());
}

ConfigElement* ParameterTree::selectedElement() const
{
    const NodeData* node = selectedNode();
    return node ? node->element : nullptr;
}

const NodeData* ParameterTree::firstTopLevelNode() const
{
    return m_model->nodeData(m_model->index(0, 0));
}

QModelIndex ParameterTree::indexOfNode(const NodeData* node) const
{
    return m_model->indexOf(node);
}

bool ParameterTree::selectNode(const NodeData* node)
{
    const QModelIndex index = m_model->indexOf(node);
    if (!index.isValid())
        return false;
    m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    return m_selection->currentIndex() == index;
}

void ParameterTree::onCurrentChanged(const QModelIndex& current)
{
    if (m_building)
        return;
    viewport()->update();
    Q_EMIT selectedNodeChanged(m_model->nodeData(current));
}

} // namespace zr
