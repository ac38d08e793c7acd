/*
 * A modal chooser of the product and release the main window works on. It shows them as a tree of
 * products with their releases, and offers commands to create, edit and delete a release, set its
 * notifications and required fields, and copy its setup. NewCommand pairs each command's button
 * with an item of the tree's popup menu, and ProdTreeChange enables both from rule states computed
 * for the current node. The edit and delete commands end with RestoreEntryContext, which changes
 * the main window back to the product and release the selector opened on. While no release exists
 * the dialog closes only if the user confirms leaving the program.
 */
#include "mainwin/gui/select_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/gui/help_pages.h"
#include "app/settings.h"
#include "data/data_access.h"
#include "data/engine.h"
#include "defects/gui/reqd_fields_form.h"
#include "mail/gui/notify_form.h"
#include "mainwin/gui/main_form.h"
#include "app/gui/main_icons.h"
#include "security/user_rights.h"
#include "structure/copy_cascade.h"
#include "structure/gui/copy_rel_form.h"
#include "structure/gui/release_form.h"
#include "structure/program_cascade.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Builds a flat tool button with its object name, caption and tooltip. NewCommand later derives
// the popup item's name from that object name.
QToolButton *SpeedButton(QWidget *parent, const char *name, const char *caption, const char *hint) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(QLatin1String(caption));
  button->setToolTip(QLatin1String(hint));
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// The entry product and release are kept so that Cancel and the commands can return the main
// window to them.
TSelectForm::TSelectForm(TMainForm &mainForm) : QDialog(&mainForm), mainForm_(mainForm) {
  TRACE_ROUTINE("bugsel", "TSelectForm.FormCreate");
  setObjectName(QStringLiteral("SelectForm"));
  setWindowTitle(QStringLiteral("Select Product / Release"));
  CreateControls();

  // Read once here, and read again after New and Delete, since those can create the first release
  // or remove the last one.
  allowSelect_ = AnyReleasesExist(mainForm_.dataSets().database);
  showHiddenChk_->setChecked(ReadSetting(reg::ReleaseSelectorShowHidden));
  entryProduct_ = CurProduct();
  entryRelease_ = CurRelease();
  BuildTree({entryProduct_, entryRelease_});
  prodTree_->setFocus();
}

void TSelectForm::CreateControls() {
  TRACE_ROUTINE("bugsel", "TSelectForm.CreateControls");
  resize(440, 400);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Select which Product and Release you want to work on."), this));

  popup_ = new QMenu(this);
  auto *selectBtn = new QPushButton(QStringLiteral("&Select"), this);
  selectBtn->setObjectName(QStringLiteral("SelectBtn"));
  selectBtn->setDefault(true);
  // Select is paired with a popup item too, so the tree's context menu can select a release.
  select_ = NewCommand(selectBtn, QStringLiteral("&Select"));

  auto *speedButtons = new QHBoxLayout;
  speedButtons->setSpacing(2);
  // Each call creates a tool button, lays it out in order and pairs it with a popup item captioned
  // by the last argument. The order of the calls is therefore also the order of the popup items.
  const auto speed = [&](const char *name, const char *caption, const char *hint, const char *item) {
    QToolButton *button = SpeedButton(this, name, caption, hint);
    speedButtons->addWidget(button);
    return NewCommand(button, QLatin1String(item));
  };
  new_ = speed("NewBtn", "New", "New Release", "&New");
  new_.button->setIcon(MainIconFor(MainIcon::New));
  edit_ = speed("EditBtn", "Edit", "Edit Release", "&Edit");
  edit_.button->setIcon(MainIconFor(MainIcon::Edit));
  delete_ = speed("DeleteBtn", "Delete", "Delete Release", "&Delete");
  delete_.button->setIcon(MainIconFor(MainIcon::Delete));
  speedButtons->addSpacing(8);
  notify_ = speed("NotifyBtn", "Notify", "E-mail Notifications", "N&otify...");
  notify_.button->setIcon(MainIconFor(MainIcon::EmailNotifications));
  required_ = speed("ReqdBtn", "Req'd", "Required Fields", "&Req'd Fields...");
  copy_ = speed("CopyBtn", "Copy", "Copy Release Setup", "&Copy Setup");
  // Buttons with an icon show it beside their text. The Req'd and Copy buttons get no icon, so
  // they stay text only.
  for (QToolButton *button : findChildren<QToolButton *>())
    button->setToolButtonStyle(button->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
  speedButtons->addStretch(1);
  layout->addLayout(speedButtons);

  auto *middle = new QHBoxLayout;
  prodTree_ = new QTreeWidget(this);
  prodTree_->setObjectName(QStringLiteral("ProdTree"));
  prodTree_->setHeaderHidden(true);
  prodTree_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Lets eventFilter take the tree's key presses, for Insert and the character keys.
  prodTree_->installEventFilter(this);
  middle->addWidget(prodTree_, 1);

  auto *buttons = new QVBoxLayout;
  auto *helpBtn = new QPushButton(QStringLiteral("&Help"), this);
  helpBtn->setObjectName(QStringLiteral("HelpBtn"));
  // With auto-default off, Enter goes to Select, the dialog's default button, rather than to
  // whichever button has focus.
  helpBtn->setAutoDefault(false);
  ConnectHelpButton(*helpBtn);
  auto *cancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
  cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn->setAutoDefault(false);
  buttons->addWidget(selectBtn);
  buttons->addWidget(helpBtn);
  buttons->addWidget(cancelBtn);
  buttons->addStretch(1);
  middle->addLayout(buttons);
  layout->addLayout(middle, 1);

  showHiddenChk_ = new QCheckBox(QStringLiteral("Show Hidden Releases"), this);
  showHiddenChk_->setObjectName(QStringLiteral("ShowHiddenChk"));
  layout->addWidget(showHiddenChk_);

  connect(selectBtn, &QPushButton::clicked, this, &TSelectForm::SelectBtnClick);
  connect(cancelBtn, &QPushButton::clicked, this, &TSelectForm::reject);
  connect(new_.button, &QAbstractButton::clicked, this, &TSelectForm::NewBtnClick);
  connect(edit_.button, &QAbstractButton::clicked, this, &TSelectForm::EditBtnClick);
  connect(delete_.button, &QAbstractButton::clicked, this, &TSelectForm::DeleteBtnClick);
  connect(notify_.button, &QAbstractButton::clicked, this, &TSelectForm::NotifyBtnClick);
  connect(required_.button, &QAbstractButton::clicked, this, &TSelectForm::ReqdBtnClick);
  connect(copy_.button, &QAbstractButton::clicked, this, &TSelectForm::CopyBtnClick);
  connect(showHiddenChk_, &QCheckBox::clicked, this, &TSelectForm::ShowHiddenClick);
  connect(prodTree_, &QTreeWidget::currentItemChanged, this, &TSelectForm::ProdTreeChange);
  // A double-click selects only on a release node. On a product node the tree's own expanding is
  // left alone.
  connect(prodTree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node) {
    if (IsReleaseNode(node))
      SelectBtnClick();
  });
  connect(prodTree_, &QWidget::customContextMenuRequested, this, &TSelectForm::ProdTreePopup);
}

TSelectForm::Command TSelectForm::NewCommand(QAbstractButton *button, const QString &itemCaption) {
  TRACE_ROUTINE("bugsel", "TSelectForm.NewCommand");
  auto *item = new QAction(itemCaption, this);
  // The item's name is the button's with "Btn" replaced by "Item"; for example "ReqdBtn" gives
  // "ReqdItem".
  item->setObjectName(button->objectName().replace(QStringLiteral("Btn"), QStringLiteral("Item")));
  popup_->addAction(item);
  // A popup item does what its button does.
  connect(item, &QAction::triggered, button, &QAbstractButton::click);
  return {button, item};
}

void TSelectForm::SetCommandEnabled(const Command &command, bool enabled) {
  command.button->setEnabled(enabled);
  command.item->setEnabled(enabled);
}

// The tree with hidden releases as the check box says, collapsed, the given release
// selected under its opened product.
void TSelectForm::BuildTree(const TreeRelease &selected) {
  TRACE_ROUTINE("bugsel", "TSelectForm.BuildTree");
  // The whole tree is rebuilt, with hidden releases included or not as the check box says.
  UpdateReleaseTree(*prodTree_, mainForm_.dataSets().database, showHiddenChk_->isChecked());
  prodTree_->collapseAll();
  // A release is selected only when both names are non-blank after trimming; otherwise no node is
  // chosen here.
  if (!selected.product.trimmed().isEmpty() && !selected.release.trimmed().isEmpty())
    SelectTreeRelease(*prodTree_, selected.product, selected.release);
  // Called directly so that the commands' states match the rebuilt tree, even when nothing is
  // selected.
  ProdTreeChange();
}

void TSelectForm::ProdTreeChange() {
  TRACE_ROUTINE("bugsel", "TSelectForm.ProdTreeChange");
  const QTreeWidgetItem *node = prodTree_->currentItem();
  SelectorNode selected;
  selected.isRelease = IsReleaseNode(node);
  // A null node counts as having no product access.
  selected.productAccess = node && UserCanAccessProduct(NodeToRelease(node).product);
  selected.allowSelect = allowSelect_;
  // The states are kept in the member because ProdTreePopup reads their popup flag.
  states_ = SelectorButtonStatesFor(selected, CurrentViewRuleInputs());
  SetCommandEnabled(select_, states_.select);
  SetCommandEnabled(new_, states_.newRelease);
  SetCommandEnabled(edit_, states_.edit);
  SetCommandEnabled(delete_, states_.deleteRelease);
  SetCommandEnabled(notify_, states_.notify);
  SetCommandEnabled(required_, states_.required);
  SetCommandEnabled(copy_, states_.copy);
}

void TSelectForm::SelectBtnClick() {
  TRACE_ROUTINE("bugsel", "TSelectForm.SelectBtnClick");
  // A double-click or a key selects only what the button may.
  if (!select_.button->isEnabled())
    return;
  const TreeRelease chosen = NodeToRelease(prodTree_->currentItem());
  // A false result means the release is gone. On success the release is pushed onto the recent
  // releases and the dialog accepted. On failure the tree is rebuilt on the entry release.
  if (mainForm_.ChangeRelease(chosen.product, chosen.release, {}, {})) {
    mainForm_.PushCurrentRelease();
    accept();
    return;
  }
  Ui().error(QStringLiteral("The selected Release no longer exists."));
  BuildTree({entryProduct_, entryRelease_});
  prodTree_->setFocus();
}

void TSelectForm::NewBtnClick() {
  TRACE_ROUTINE("bugsel", "TSelectForm.NewBtnClick");
  // The product of the current node, whether it is a release or a product node, is passed to the
  // release form.
  mainForm_.releaseForm()->NewRelease(NodeToRelease(prodTree_->currentItem()).product);
  // The release table now stands on the new release, or where it stood.
  const TreeRelease created{CurProduct(), CurRelease()};
  allowSelect_ = AnyReleasesExist(mainForm_.dataSets().database);
  RestoreEntryContext();
  BuildTree(created);
  prodTree_->setFocus();
}

void TSelectForm::EditBtnClick() {
  TRACE_ROUTINE("bugsel", "TSelectForm.EditBtnClick");
  QTreeWidgetItem *node = prodTree_->currentItem();
  if (!IsReleaseNode(node))
    return;
  const TreeRelease chosen = NodeToRelease(node);
  db::Table &releases = *mainForm_.dataSets().ReleaseTbl;
  // Positions the release table on the chosen row for EditRelease. It also catches a release
  // removed since the tree was built.
  if (!releases.findKey({chosen.product, chosen.release})) {
    Ui().error(QStringLiteral("The selected Release no longer exists."));
    RestoreEntryContext();
    BuildTree({entryProduct_, entryRelease_});
    prodTree_->setFocus();
    return;
  }
  try {
    mainForm_.releaseForm()->EditRelease();
  } catch (...) {
    // Another user holds the release: its message goes on to the error report, and the
    // context the selector opened on stays.
    RestoreEntryContext();
    throw;
  }
  // The description is read while the release table still stands on the edited row, before the
  // main window is changed back. Only that node's text changes, so the tree keeps its expansion
  // and selection.
  const QString description = releases.asString(QStringLiteral("Description"));
  RestoreEntryContext();
  node->setText(0, ReleaseNodeText(chosen.release, description));
  prodTree_->setFocus();
}

void TSelectForm::DeleteBtnClick() {
  TRACE_ROUTINE("bugsel", "TSelectForm.DeleteBtnClick");
  QTreeWidgetItem *node = prodTree_->currentItem();
  // Nothing happens on a product node or while the Delete command is disabled.
  if (!IsReleaseNode(node) || !delete_.button->isEnabled())
    return;
  const TreeRelease chosen = NodeToRelease(node);
  if (Ui().ask(QStringLiteral("Are you sure you want to delete Product \"") + chosen.product +
                   QStringLiteral("\", Release \"") + chosen.release +
                   QStringLiteral("\" and all associated programs and defects?"),
               AskYes | AskNo, MessageKind::Warning) != AskYes)
    return;
  const std::shared_ptr<db::Database> &database = mainForm_.dataSets().database;
  {
    ScopedBusyCursor busy;
    // The busy cursor ends with this block, before any message is shown.
    DeleteRelease(database, chosen.product, chosen.release);
  }
  allowSelect_ = AnyReleasesExist(database);
  // There are three outcomes. With no release left, Select stays disabled and the user is told. If
  // the entry release was deleted, the first release in product/release order becomes the entry
  // release and the main window goes to summary mode. Otherwise the entry release stays as it was.
  if (!allowSelect_) {
    Ui().inform(QStringLiteral("You have deleted the last release.  Please create a new release before continuing."));
  } else if (!ReleaseExists(database, entryProduct_, entryRelease_)) {
    Ui().inform(QStringLiteral("You have deleted the release you were working in.  Another release will be "
                               "selected."));
    // AnyReleasesExist was true, so this query has a first row. For example, with products "A" and
    // "B" it yields A's lowest-ordered release.
    db::Query first(database, QStringLiteral("Select Product, Release from Release Order By Product, Release"));
    first.open();
    entryProduct_ = first.asString(QStringLiteral("Product"));
    entryRelease_ = first.asString(QStringLiteral("Release"));
    mainForm_.SetSummaryMode();
    RestoreEntryContext();
  }
  // The main window's display and its Releases panel are refreshed first, then the selector's own
  // tree is rebuilt on the entry release.
  mainForm_.RefreshCurrentDisplay();
  mainForm_.RebuildReleaseTree();
  BuildTree({entryProduct_, entryRelease_});
  prodTree_->setFocus();
}

// A window of the selected release, shown modally; the tree stays on that release.
void TSelectForm::ShowReleaseWindow(const std::function<void(const TreeRelease &)> &show) {
  QTreeWidgetItem *node = prodTree_->currentItem();
  if (!IsReleaseNode(node))
    return;
  show(NodeToRelease(node));
  // After the modal window closes, the tree is set back on the node it was opened from.
  prodTree_->setCurrentItem(node);
  prodTree_->setFocus();
}

// The release's own rules: the program left empty.
void TSelectForm::NotifyBtnClick() {
  TRACE_ROUTINE("bugsel", "TSelectForm.NotifyBtnClick");
  ShowReleaseWindow([this](const TreeRelease &chosen) {
    TNotifyForm form(mainForm_.dataSets().database, chosen.product, chosen.release, QString(), this);
    form.exec();
  });
}

void TSelectForm::ReqdBtnClick() {
  TRACE_ROUTINE("bugsel", "TSelectForm.ReqdBtnClick");
  ShowReleaseWindow([this](const TreeRelease &chosen) {
    TReqdFieldsForm form(mainForm_.dataSets().database, chosen.product, chosen.release, this);
    form.exec();
  });
}

void TSelectForm::CopyBtnClick() {
  TRACE_ROUTINE("bugsel", "TSelectForm.CopyBtnClick");
  QTreeWidgetItem *node = prodTree_->currentItem();
  if (!IsReleaseNode(node))
    return;
  const TreeRelease selected = NodeToRelease(node);
  const ReleaseKey target{selected.product, selected.release};
  const std::shared_ptr<db::Database> database = mainForm_.dataSets().database;
  // The setup may be copied only into a release that has no programs yet.
  if (ReleaseHasPrograms(database, target)) {
    Ui().error(QStringLiteral("The selected release already has existing programs and/or defects.  You can only copy "
                              "the release setup into an empty release."));
    return;
  }
  if (Ui().ask(QStringLiteral("This process will copy the setup from another product/release into the selected "
                              "product/release. This process will duplicate the release setup information including "
                              "the statuses, natures and severities, as well as required fields and e-mail "
                              "notification setup. However, it will not copy the individual programs or their "
                              "defects."),
               AskOk | AskCancel, MessageKind::Confirmation, QStringLiteral("Copy Release Setup")) != AskOk)
    return;
  // The main window's shared chooser; a false result means the user cancelled.
  TCopyRelForm &chooser = *mainForm_.copyRelForm();
  if (!chooser.ChooseRelease(QStringLiteral("Copy Release Setup"),
                             QStringLiteral("Select a Release to copy the setup from...")))
    return;
  const ReleaseKey source{chooser.chosenProduct(), chooser.chosenRelease()};
  if (!UserCanAccessProduct(source.product) || !UserCanAccessProduct(target.product)) {
    // Names the product the user lacks rights to. When the user lacks both, the source is the one
    // named.
    const QString refused = UserCanAccessProduct(source.product) ? target.product : source.product;
    Ui().warn(QStringLiteral("You do not have access rights to the product \"") + refused + QStringLiteral("\"."));
    return;
  }
  // The busy cursor lasts until the method returns, which covers the copy and the reselection.
  ScopedBusyCursor busy;
  CopyReleaseSetup(database, source, target);
  prodTree_->setCurrentItem(node);
  prodTree_->setFocus();
}

void TSelectForm::RestoreEntryContext() {
  TRACE_ROUTINE("bugsel", "TSelectForm.RestoreEntryContext");
  // The entry pair is passed both as the release to open and as the release being left.
  mainForm_.ChangeRelease(entryProduct_, entryRelease_, entryProduct_, entryRelease_);
}

void TSelectForm::ShowHiddenClick() {
  TRACE_ROUTINE("bugsel", "TSelectForm.ShowHiddenClick");
  const TreeRelease selected = NodeToRelease(prodTree_->currentItem());
  // When the current node is a product, whose release name is empty, the rebuilt tree stands on
  // the entry release. Otherwise it keeps the selected release.
  BuildTree(selected.release.isEmpty() ? TreeRelease{entryProduct_, entryRelease_} : selected);
}

void TSelectForm::ProdTreePopup(const QPoint &at) {
  TRACE_ROUTINE("bugsel", "TSelectForm.ProdTreePopup");
  QTreeWidgetItem *node = prodTree_->itemAt(at);
  if (!node)
    return;
  prodTree_->setCurrentItem(node);  // the popup acts on the node under the pointer
  // The menu opens only when the current states allow it; the node is selected either way.
  if (states_.popup)
    popup_->exec(prodTree_->viewport()->mapToGlobal(at));
}

bool TSelectForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched != prodTree_ || event->type() != QEvent::KeyPress)
    return QDialog::eventFilter(watched, event);
  const auto *key = static_cast<QKeyEvent *>(event);
  // Insert acts like a click on New.
  if (key->key() == Qt::Key_Insert) {
    new_.button->click();
    return true;
  }
  // A character key selects a release, or opens or closes a product.
  const QString text = key->text();
  QTreeWidgetItem *node = prodTree_->currentItem();
  // Only printable text with no Ctrl, Alt or Meta counts. For example, "a" on a release selects it
  // and on a product opens or closes it. Arrows, Enter and shortcuts go on to the default
  // handling.
  if (!node || text.isEmpty() || !text.at(0).isPrint() ||
      (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return QDialog::eventFilter(watched, event);
  if (IsReleaseNode(node))
    SelectBtnClick();
  else
    node->setExpanded(!node->isExpanded());
  return true;
}

void TSelectForm::reject() {
  TRACE_ROUTINE("bugsel", "TSelectForm.CancelBtnClick");
  // The main window is sent back to the entry release only while some release exists.
  if (AnyReleasesExist(mainForm_.dataSets().database))
    RestoreEntryContext();
  done(Rejected);
}

void TSelectForm::done(int result) {
  TRACE_ROUTINE("bugsel", "TSelectForm.FormClose");
  // Accept, Cancel and closing the window all come here. While no release exists, answering No
  // returns without calling QDialog::done, so the dialog stays open.
  if (!AnyReleasesExist(mainForm_.dataSets().database) &&
      Ui().ask(QStringLiteral("There are no products or releases to choose from.  Are you sure you want to exit "
                              "Faultbook?"),
               AskYes | AskNo, MessageKind::Error) != AskYes)
    return;
  // The check box's state is saved on every path that gets past the question.
  WriteSetting(reg::ReleaseSelectorShowHidden, showHiddenChk_->isChecked());
  ClearTreeData(*prodTree_);
  QDialog::done(result);
}
