/*
 * Builds the list pages of a tab set, each a pair of multi-select lists. Double clicks and arrow
 * presses become moveToChosen and moveToOffered signals that carry the selected texts; the owner
 * changes its data and calls ShowPage to redraw. A single pair of arrow buttons is moved into the
 * middle column of the current list page whenever the tab changes, and hidden on any other tab. A
 * page's index is its order of addition, which must equal its tab index.
 */
#include "views/gui/paired_list_pages.h"

#include "app/gui/named_controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Returns the selected texts in list order, not in the order they were clicked; the result is
// empty when nothing is selected.
QStringList SelectedTexts(const QListWidget *list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->isSelected())
      texts << list->item(row)->text();
  return texts;
}

QPushButton *Arrow(const QString &caption, const char *name, QWidget *parent) {
  QPushButton *button = NamedButton(caption, name, parent);
  // Shown once it sits on a list page.
  button->hide();
  return button;
}

}  // namespace

TPairedListPages::TPairedListPages(QTabWidget *tabs)
    : QObject(tabs),
      tabs_(tabs),
      addBtn_(Arrow(QStringLiteral(">"), "AddBtn", tabs)),
      removeBtn_(Arrow(QStringLiteral("<"), "RemoveBtn", tabs)) {
  // The arrows act on whichever page is shown at the moment of the click.
  connect(addBtn_, &QPushButton::clicked, this, [this] { Add(currentPage()); });
  connect(removeBtn_, &QPushButton::clicked, this, [this] { Remove(currentPage()); });
  connect(tabs_, &QTabWidget::currentChanged, this, &TPairedListPages::ShowArrows);
}

void TPairedListPages::AddPage(const QString &tabCaption, const QString &chosenCaption) {
  // The index is the count before adding, so the first page's lists are named SelectFromList0 and
  // SelectedList0.
  const int number = count();
  Page page;
  page.widget = new QWidget;
  auto *grid = new QGridLayout(page.widget);
  page.offered = new QListWidget;
  page.offered->setObjectName(QStringLiteral("SelectFromList%1").arg(number));
  page.chosen = new QListWidget;
  page.chosen->setObjectName(QStringLiteral("SelectedList%1").arg(number));
  for (QListWidget *list : {page.offered, page.chosen})
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Each double click carries the page number captured here, not the current tab.
  connect(page.offered, &QListWidget::itemDoubleClicked, this, [this, number] { Add(number); });
  connect(page.chosen, &QListWidget::itemDoubleClicked, this, [this, number] { Remove(number); });
  page.arrows = new QVBoxLayout;
  grid->addWidget(new QLabel(QStringLiteral("Select From")), 0, 0);
  grid->addWidget(new QLabel(chosenCaption), 0, 2);
  grid->addWidget(page.offered, 1, 0);
  grid->addLayout(page.arrows, 1, 1);
  grid->addWidget(page.chosen, 1, 2);
  // Known before the tab is added: adding the first tab shows it.
  pages_.push_back(page);
  tabs_->addTab(page.widget, tabCaption);
}

void TPairedListPages::ShowPage(int page, const QStringList &offered, const QStringList &chosen) {
  // Both lists are replaced outright, so any selection on the page is lost.
  pages_[page].offered->clear();
  pages_[page].offered->addItems(offered);
  pages_[page].chosen->clear();
  pages_[page].chosen->addItems(chosen);
}

void TPairedListPages::SetEnabled(bool enabled) {
  for (const Page &page : pages_)
    page.widget->setEnabled(enabled);
  addBtn_->setEnabled(enabled);
  removeBtn_->setEnabled(enabled);
}

int TPairedListPages::currentPage() const {
  const int tab = tabs_->currentIndex();
  // With four list pages, a later tab such as index 4 yields -1.
  return tab >= 0 && tab < count() ? tab : -1;
}

void TPairedListPages::ShowArrows() {
  const int page = currentPage();
  // Adding the buttons to the page's layout makes that page widget their parent, which the check
  // above sees on later calls.
  if (page >= 0 && addBtn_->parentWidget() != pages_[page].widget) {
    // Moved before being shown: taking a new parent hides a widget.
    pages_[page].arrows->addWidget(addBtn_);
    pages_[page].arrows->addWidget(removeBtn_);
  }
  addBtn_->setVisible(page >= 0);
  removeBtn_->setVisible(page >= 0);
}

void TPairedListPages::Add(int page) {
  // -1 emits nothing, but an empty selection still emits an empty list.
  if (page >= 0)
    emit moveToChosen(page, SelectedTexts(pages_[page].offered));
}

void TPairedListPages::Remove(int page) {
  if (page >= 0)
    emit moveToOffered(page, SelectedTexts(pages_[page].chosen));
}
