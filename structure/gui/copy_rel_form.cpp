/*
 * TCopyRelForm is a modal chooser of one product's release, kept per window by ForWindow and
 * opened through ChooseRelease. Each program-driven show rebuilds the product tree from the
 * database, reads its own "Show Hidden Releases" setting and collapses the tree to the products.
 * ProdTreeChange keeps chosenProduct_ and chosenRelease_ and the OK button in step with the
 * current node. OK, a double click or a character key all lead to ChooseSelectedRelease, which
 * accepts only if the release is still stored. Every close clears the tree's data and writes the
 * setting back.
 */
#include "structure/gui/copy_rel_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/gui/named_controls.h"
#include "app/settings.h"
#include "data/data_access.h"
#include "structure/gui/release_tree.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A key that types a character, as opposed to a control or movement key.
bool IsCharacterKey(const QKeyEvent &event) {
  const QString text = event.text();
  // Movement keys carry no text, so only keys that type a printable character count; the rest pass
  // on to the tree.
  return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

const QString TCopyRelForm::DefaultCaption = QStringLiteral("Copy List");
const QString TCopyRelForm::DefaultPrompt = QStringLiteral("Select a Product && Release to copy from and click OK.");

TCopyRelForm &TCopyRelForm::ForWindow(QWidget &window, std::shared_ptr<db::Database> database) {
  const QString name = QStringLiteral("CopyRelForm");
  // Only the window's own children are searched, so each window gets exactly one chooser; being
  // the window's child, it lives as long as the window and keeps its last choice.
  if (auto *kept = window.findChild<TCopyRelForm *>(name, Qt::FindDirectChildrenOnly))
    return *kept;
  auto *chooser = new TCopyRelForm(std::move(database), &window);
  chooser->setObjectName(name);
  return *chooser;
}

TCopyRelForm::TCopyRelForm(std::shared_ptr<db::Database> database, QWidget *parent)
    : QDialog(parent), database_(std::move(database)) {
  TRACE_ROUTINE("copyrel", "TCopyRelForm.FormCreate");
  PromptLbl = new QLabel;
  PromptLbl->setObjectName(QStringLiteral("PromptLbl"));
  PromptLbl->setWordWrap(true);
  ProdTree = new QTreeWidget;
  ProdTree->setObjectName(QStringLiteral("ProdTree"));
  ProdTree->setHeaderHidden(true);
  ProdTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Key presses on the tree reach eventFilter before the tree handles them.
  ProdTree->installEventFilter(this);
  ShowHiddenChk = new QCheckBox(QStringLiteral("Show Hidden Releases"));
  ShowHiddenChk->setObjectName(QStringLiteral("ShowHiddenChk"));
  OKBtn = NamedButton(QStringLiteral("OK"), "OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = NamedButton(QStringLiteral("Cancel"), "CancelBtn");

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(ShowHiddenChk);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(PromptLbl);
  layout->addWidget(ProdTree, 1);
  layout->addLayout(buttons);
  resize(360, 420);

  connect(ProdTree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *current) { ProdTreeChange(current); });
  connect(ProdTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
    if (IsReleaseNode(item))
      ChooseSelectedRelease();
  });
  connect(OKBtn, &QPushButton::clicked, this, &TCopyRelForm::ChooseSelectedRelease);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ShowHiddenChk, &QCheckBox::clicked, this, &TCopyRelForm::ShowHiddenChkClick);
  setWindowTitle(DefaultCaption);
  // The label shows its text as it stands, so a doubled ampersand is reduced to one: "Product &&
  // Release" reads "Product & Release".
  PromptLbl->setText(QString(DefaultPrompt).replace(QLatin1String("&&"), QLatin1String("&")));
}

bool TCopyRelForm::ChooseRelease(const QString &caption, const QString &prompt) {
  TRACE_ROUTINE("copyrel", "TCopyRelForm.ChooseRelease");
  setWindowTitle(caption);
  PromptLbl->setText(QString(prompt).replace(QLatin1String("&&"), QLatin1String("&")));
  return exec() == QDialog::Accepted;
}

void TCopyRelForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system, for instance when the window is restored; only
  // shows the program starts rebuild the tree.
  if (!event->spontaneous())
    FormShow();
}

void TCopyRelForm::FormShow() {
  TRACE_ROUTINE("copyrel", "TCopyRelForm.FormShow");
  // The chooser remembers its own setting, apart from the release selector's.
  ShowHiddenChk->setChecked(ReadSetting(reg::CopySelectorShowHidden));
  BuildTree();
  // Shown collapsed: the current release's product stays selected.
  if (QTreeWidgetItem *current = ProdTree->currentItem(); IsReleaseNode(current))
    ProdTree->setCurrentItem(current->parent());
  ProdTree->collapseAll();
  // Called directly because the selection may not have changed; with a product node current, OK is
  // disabled until a release is picked.
  ProdTreeChange(ProdTree->currentItem());
  ProdTree->setFocus();
}

void TCopyRelForm::BuildTree() {
  TRACE_ROUTINE("copyrel", "TCopyRelForm.BuildTree");
  UpdateReleaseTree(*ProdTree, database_, ShowHiddenChk->isChecked());
}

void TCopyRelForm::ProdTreeChange(QTreeWidgetItem *current) {
  TRACE_ROUTINE("copyrel", "TCopyRelForm.ProdTreeChange");
  const bool release = IsReleaseNode(current);
  if (release) {
    const TreeRelease chosen = NodeToRelease(current);
    chosenProduct_ = chosen.product;
    chosenRelease_ = chosen.release;
  }
  // The chosen names change only on a release node, so moving to a product keeps the last release
  // in chosenProduct_ and chosenRelease_ while OK turns off.
  OKBtn->setEnabled(release);
}

void TCopyRelForm::ChooseSelectedRelease() {
  TRACE_ROUTINE("copyrel", "TCopyRelForm.ChooseSelectedRelease");
  // The chosen names match the tree only while a release node is current.
  if (!IsReleaseNode(ProdTree->currentItem()))
    return;
  // Another station may have deleted the release since the tree was built.
  if (ReleaseExists(database_, chosenProduct_, chosenRelease_)) {
    accept();
    return;
  }
  Ui().error(QStringLiteral("The selected Release no longer exists."));
  // The rebuilt tree no longer holds the deleted release, and the OK state follows the new current
  // node.
  BuildTree();
  ProdTreeChange(ProdTree->currentItem());
  ProdTree->setFocus();
}

void TCopyRelForm::ShowHiddenChkClick() {
  TRACE_ROUTINE("copyrel", "TCopyRelForm.ShowHiddenChkClick");
  BuildTree();
  // After a rebuild with the new setting, selection starts again at the first product.
  if (ProdTree->topLevelItemCount() > 0)
    ProdTree->setCurrentItem(ProdTree->topLevelItem(0));
  ProdTreeChange(ProdTree->currentItem());
}

bool TCopyRelForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == ProdTree && event->type() == QEvent::KeyPress &&
      IsCharacterKey(*static_cast<QKeyEvent *>(event))) {
    TRACE_ROUTINE("copyrel", "TCopyRelForm.ProdTreeKeyPress");
    QTreeWidgetItem *node = ProdTree->currentItem();
    if (IsReleaseNode(node))
      ChooseSelectedRelease();
    else if (node)
      node->setExpanded(!node->isExpanded());
    // Consuming the key keeps the tree's own type-ahead search from moving the selection.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TCopyRelForm::done(int result) {
  TRACE_ROUTINE("copyrel", "TCopyRelForm.FormClose");
  // The tree is emptied on every close, whatever the result; FormShow builds it again on the next
  // show.
  ClearTreeData(*ProdTree);
  WriteSetting(reg::CopySelectorShowHidden, ShowHiddenChk->isChecked());
  QDialog::done(result);
}
