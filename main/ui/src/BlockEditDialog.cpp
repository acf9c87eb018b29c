#include "tdwidgets/BlockEditDialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kel {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QTreeWidget* makeView(bool withExposure, const TLangTable& texts)
{
    auto* view = new QTreeWidget;
    view->setRootIsDecorated(false);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QStringList heads{q(texts.text(277)), q(texts.text(278)), q(texts.text(279)), q(texts.text(280))};
    if (withExposure)
        heads << q(texts.text(281));
    view->setHeaderLabels(heads);
    return view;
}

} // namespace

TBlockEditDialog::TBlockEditDialog(TBlockEditList& list, TAxisMask axisMask, QWidget* parent)
    : QDialog(parent), list_(list), axisMask_(std::move(axisMask))
{
    const TLangTable& texts = langTable();
    source_ = makeView(false, texts);
    selection_ = makeView(true, texts);
    memo_ = new QPlainTextEdit;
    memo_->setReadOnly(true);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        return b;
    };
    auto* arrows = new QVBoxLayout;
    auto* sel = button("SpeedButtonSelect", "->");
    auto* selAll = button("SpeedButtonSelectAll", ">>");
    auto* back = button("SpeedButtonReselect", "<-");
    auto* backAll = button("SpeedButtonReselectAll", "<<");
    for (auto* b : {sel, selAll, back, backAll})
        arrows->addWidget(b);
    auto* up = button("SpeedButtonUp", "Up");
    auto* down = button("SpeedButtonDown", "Dn");
    auto* ok = button("ButtonOk", q(texts.text(160)));
    auto* quit = button("ButtonQuit", q(texts.text(161)));

    auto* right = new QVBoxLayout;
    right->addWidget(selection_);
    auto* order = new QHBoxLayout;
    order->addWidget(up);
    order->addWidget(down);
    right->addLayout(order);
    right->addWidget(memo_);
    auto* lists = new QHBoxLayout;
    lists->addWidget(source_);
    lists->addLayout(arrows);
    lists->addLayout(right);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ok);
    bottom->addWidget(quit);
    auto* all = new QVBoxLayout(this);
    all->addLayout(lists);
    all->addLayout(bottom);

    connect(sel, &QPushButton::clicked, this, [this] { takeSelection(false); list_.MoveSelected(true); Refresh(); });
    connect(back, &QPushButton::clicked, this, [this] { takeSelection(true); list_.MoveSelected(false); Refresh(); });
    connect(selAll, &QPushButton::clicked, this, [this] { list_.MoveAll(true); Refresh(); });
    connect(backAll, &QPushButton::clicked, this, [this] { list_.MoveAll(false); Refresh(); });
    auto move = [this](int delta) {
        const int now = list_.MoveRow(selection_->indexOfTopLevelItem(selection_->currentItem()), delta);
        Refresh();
        if (now >= 0)
            selection_->setCurrentItem(selection_->topLevelItem(now));
    };
    connect(up, &QPushButton::clicked, this, [move] { move(-1); });
    connect(down, &QPushButton::clicked, this, [move] { move(+1); });
    connect(ok, &QPushButton::clicked, this, [this] {
        if (CheckAccept() == 0)
            done(1);
    });
    connect(quit, &QPushButton::clicked, this, [this] { done(2); });
    Refresh();
}

QPushButton* TBlockEditDialog::Button(const char* objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void TBlockEditDialog::takeSelection(bool right)
{
    QTreeWidget* view = right ? selection_ : source_;
    auto& rows = list_.Rows(right);
    for (int i = 0; i < view->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i)
        rows[static_cast<std::size_t>(i)].Selected = view->topLevelItem(i)->isSelected();
}

void TBlockEditDialog::Refresh()
{
    summary_ = list_.UpdateBlockSummary(axisMask_);
    for (bool right : {false, true}) {
        QTreeWidget* view = right ? selection_ : source_;
        view->clear();
        for (std::size_t i = 0; i < list_.Rows(right).size(); ++i) {
            const TBlockEditRow& r = list_.Rows(right)[i];
            QStringList cells{q(r.Caption), q(r.StartText), q(r.DurationText), q(r.ChannelText)};
            if (right)
                cells << QString::number(list_.RowMinutes(static_cast<int>(i)));
            auto* item = new QTreeWidgetItem(cells);
            item->setData(0, Qt::UserRole, r.First);
            view->addTopLevelItem(item);
        }
    }
    QStringList lines;
    for (const auto& line : TBlockEditList::SummaryLines(summary_, std::to_string(summary_.TotalSeconds) + " s"))
        lines << q(line);
    memo_->setPlainText(lines.join('\n'));
    Button("SpeedButtonSelectAll")->setEnabled(!list_.Source.empty());
    Button("SpeedButtonReselectAll")->setEnabled(!list_.Selection.empty());
    Button("ButtonOk")->setEnabled(!list_.Selection.empty() && summary_.ChannelsEqual);
}

bool TBlockEditDialog::SetExposure(int index, int32_t minutes)
{
    if (!list_.SetRowMinutes(index, minutes))
        return false;
    Refresh();
    return true;
}

int TBlockEditDialog::CheckAccept()
{
    summary_ = list_.UpdateBlockSummary(axisMask_);
    return TBlockEditList::CheckAccept(summary_);
}

} // namespace kel
