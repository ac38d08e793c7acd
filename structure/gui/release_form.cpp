/*
 * Builds the product and release editor and keeps its boxes in step with the release table's
 * current record. NewRelease or EditRelease put the table into insert or edit mode and run the
 * dialog modally. The show that exec causes then loads the record, the shared case options and the
 * accessible products into the boxes. Each of the five value lists is held as text in a tab page,
 * while colorLists_ keeps the colours, and ShownLists joins the two again. Edits and list commands
 * set releaseStatusChanged_, which drives the re-offer of statuses, or valueListsChanged_, which
 * SaveRelease receives. OK saves through SaveRelease; every other close cancels the table.
 */
#include "structure/gui/release_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/gui/named_controls.h"
#include "app/settings.h"
#include "data/characters.h"
#include "data/data_access.h"
#include "data/data_model.h"
#include "data/engine.h"
#include "security/user_rights.h"
#include "structure/gui/copy_rel_form.h"
#include "views/gui/color_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The object names of the list boxes: the record's fields they show.
constexpr const char *ListEditNames[ReleaseListPageCount] = {"ProdStatusList", "ProgStatusList", "StatusList",
                                                             "NatureList", "SeverityList"};

// The width the database reports for a text field of the Release table.
int ReleaseFieldWidth(const char *field) {
  return db::TextFieldWidth(QStringLiteral("Release"), QLatin1String(field));
}

// Splits on newlines only and keeps blank lines; an empty box gives one empty string. ScrunchList
// is applied where blank lines must go.
QStringList LinesOf(const QPlainTextEdit &edit) {
  return edit.toPlainText().split(QLatin1Char('\n'));
}

}  // namespace

TReleaseForm::TReleaseForm(db::Table &releaseTbl, TCopyRelForm &copyRelForm, std::function<void()> reapplyView,
                           QWidget *parent)
    : QDialog(parent), releaseTbl_(releaseTbl), copyRelForm_(copyRelForm), reapplyView_(std::move(reapplyView)) {
  TRACE_ROUTINE("releaseform", "TReleaseForm.FormCreate");
  setWindowTitle(QStringLiteral("Edit Product / Release"));

  ProductBox = new QComboBox;
  ProductBox->setObjectName(QStringLiteral("ProductBox"));
  ProductBox->setEditable(true);
  ProductBox->setInsertPolicy(QComboBox::NoInsert);
  // Completion would change the letters typed to those of a listed product.
  ProductBox->setCompleter(nullptr);
  ProductBox->lineEdit()->setMaxLength(ReleaseFieldWidth("Product"));
  // The filter lets ProductKeyPress drop or rewrite keys before the line edit handles them.
  ProductBox->lineEdit()->installEventFilter(this);
  ReleaseEdit = NamedEdit("ReleaseEdit", ReleaseFieldWidth("Release"));
  StatusBox = new QComboBox;
  StatusBox->setObjectName(QStringLiteral("StatusBox"));
  HiddenChk = new QCheckBox(QStringLiteral("Hidden"));
  HiddenChk->setObjectName(QStringLiteral("HiddenChk"));
  DescriptionEdit = NamedEdit("DescriptionEdit", ReleaseFieldWidth("Description"));
  NotesEdit = NamedEdit("NotesEdit", ReleaseFieldWidth("Notes"));
  Responsible1Edit = NamedEdit("Responsible1Edit", ReleaseFieldWidth("Responsible1"));
  Responsible2Edit = NamedEdit("Responsible2Edit", ReleaseFieldWidth("Responsible2"));
  StartDateEdit = NamedEdit("StartDateEdit");
  DeliveryDateEdit = NamedEdit("DeliveryDateEdit");

  ListPages = new QTabWidget;
  ListPages->setObjectName(QStringLiteral("ListPages"));
  // ListEdits is indexed by the page's enum value, and the tabs are added in ReleaseListPages
  // order. Elsewhere the tab index is treated as that same value, so ReleaseListPages must list
  // the pages in enum order.
  for (const ReleaseListPage page : ReleaseListPages) {
    auto *edit = new QPlainTextEdit;
    const int index = static_cast<int>(page);
    edit->setObjectName(QLatin1String(ListEditNames[index]));
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setTabChangesFocus(true);
    ListEdits[index] = edit;
    ListPages->addTab(edit, ReleaseListCaption(page));
    // Every page marks itself edited; ListEdited ignores the changes that ShowLists makes.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, page] { ListEdited(page); });
  }
  // Only the Release Status box is filtered, for the focus-out check in eventFilter.
  ListEdits[static_cast<int>(ReleaseListPage::ReleaseStatus)]->installEventFilter(this);

  EditListBtn = NamedButton(QStringLiteral("Edit &List"), "EditListBtn");
  DefaultListBtn = NamedButton(QStringLiteral("D&efault List"), "DefaultListBtn");
  DefaultAllBtn = NamedButton(QStringLiteral("&Default All"), "DefaultAllBtn");
  CopyListBtn = NamedButton(QStringLiteral("Co&py List..."), "CopyListBtn");
  CopyAllBtn = NamedButton(QStringLiteral("Copy &All..."), "CopyAllBtn");
  SetColorsBtn = NamedButton(QStringLiteral("&Set Colors..."), "SetColorsBtn");
  OKBtn = NamedButton(QStringLiteral("OK"), "OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = NamedButton(QStringLiteral("Cancel"), "CancelBtn");

  auto *names = new QGridLayout;
  names->addWidget(new QLabel(QStringLiteral("Product")), 0, 0);
  names->addWidget(ProductBox, 1, 0);
  names->addWidget(new QLabel(QStringLiteral("Release")), 0, 1);
  names->addWidget(ReleaseEdit, 1, 1);
  names->addWidget(new QLabel(QStringLiteral("Status")), 0, 2);
  names->addWidget(StatusBox, 1, 2);
  names->addWidget(HiddenChk, 1, 3);
  names->setColumnStretch(0, 2);
  names->setColumnStretch(1, 2);
  names->setColumnStretch(2, 1);
  auto *responsible = new QHBoxLayout;
  responsible->addWidget(Responsible1Edit);
  responsible->addWidget(Responsible2Edit);
  auto *dates = new QHBoxLayout;
  dates->addWidget(StartDateEdit);
  dates->addWidget(new QLabel(QStringLiteral("Delivery Date")));
  dates->addWidget(DeliveryDateEdit);
  auto *details = new QFormLayout;
  details->addRow(QStringLiteral("Description"), DescriptionEdit);
  details->addRow(QStringLiteral("Comments"), NotesEdit);
  details->addRow(QStringLiteral("Responsible"), responsible);
  details->addRow(QStringLiteral("Starting Date"), dates);

  auto *commands = new QVBoxLayout;
  for (QPushButton *button : {EditListBtn, DefaultListBtn, DefaultAllBtn, CopyListBtn, CopyAllBtn, SetColorsBtn})
    commands->addWidget(button);
  commands->addStretch();
  auto *lists = new QHBoxLayout;
  lists->addWidget(ListPages, 1);
  lists->addLayout(commands);
  auto *closing = new QHBoxLayout;
  closing->addStretch();
  closing->addWidget(OKBtn);
  closing->addWidget(CancelBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(names);
  layout->addLayout(details);
  layout->addLayout(lists, 1);
  layout->addLayout(closing);
  resize(680, 480);

  // textChanged also fires for setEditText and for clearing the list; ProductChange rewrites only
  // for a new release.
  connect(ProductBox->lineEdit(), &QLineEdit::textChanged, this, &TReleaseForm::ProductChange);
  connect(ReleaseEdit, &QLineEdit::textChanged, this, &TReleaseForm::ReleaseChange);
  connect(ListPages, &QTabWidget::currentChanged, this, &TReleaseForm::ListPagesChange);
  connect(EditListBtn, &QPushButton::clicked, this, &TReleaseForm::EditListBtnClick);
  connect(DefaultListBtn, &QPushButton::clicked, this, &TReleaseForm::DefaultListBtnClick);
  connect(DefaultAllBtn, &QPushButton::clicked, this, &TReleaseForm::DefaultAllBtnClick);
  connect(CopyListBtn, &QPushButton::clicked, this, &TReleaseForm::CopyListBtnClick);
  connect(CopyAllBtn, &QPushButton::clicked, this, &TReleaseForm::CopyAllBtnClick);
  connect(SetColorsBtn, &QPushButton::clicked, this, &TReleaseForm::SetColorsBtnClick);
  connect(OKBtn, &QPushButton::clicked, this, &TReleaseForm::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TReleaseForm::NewRelease(const QString &defaultProduct) {
  TRACE_ROUTINE("releaseform", "TReleaseForm.NewRelease");
  // isNew_ and defaultProduct_ are set before exec because FormActivate reads them when the dialog
  // is shown.
  isNew_ = true;
  defaultProduct_ = defaultProduct;
  releaseTbl_.insert();
  return exec() == QDialog::Accepted;
}

bool TReleaseForm::EditRelease() {
  TRACE_ROUTINE("releaseform", "TReleaseForm.EditRelease");
  isNew_ = false;
  releaseTbl_.edit();
  return exec() == QDialog::Accepted;
}

void TReleaseForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Only the show caused by exec reloads the boxes, so restoring the window keeps
  // unsaved edits.
  if (!event->spontaneous())
    FormActivate();
}

void TReleaseForm::FormActivate() {
  TRACE_ROUTINE("releaseform", "TReleaseForm.FormActivate");
  Preferences options;
  ReadSharedOptions(releaseTbl_.database()->directory(), options);
  productTextCase_ = options.productTextCase;
  releaseTextCase_ = options.releaseTextCase;

  ReleaseEntry entry = ReadReleaseEntry(releaseTbl_);
  if (isNew_) {
    // A new release always starts from the default lists and as not hidden, whatever the inserted
    // record holds.
    entry.lists = DefaultReleaseLists();
    entry.hidden = false;
  }
  // Product and Release are the key, so they can be changed only for a new release.
  ProductBox->setEnabled(isNew_);
  ReleaseEdit->setReadOnly(!isNew_);
  ReleaseEdit->setText(entry.release);
  HiddenChk->setChecked(entry.hidden);
  DescriptionEdit->setText(entry.description);
  NotesEdit->setText(entry.notes);
  Responsible1Edit->setText(entry.responsible1);
  Responsible2Edit->setText(entry.responsible2);
  StartDateEdit->setText(entry.startDate);
  DeliveryDateEdit->setText(entry.deliveryDate);
  ShowLists(entry.lists);
  FillStatusBox(entry.lists.productStatus, entry.status);
  // ResetProductList clears or preselects the product text, so an existing release's product is
  // set after it.
  ResetProductList();
  if (!isNew_)
    ProductBox->setEditText(entry.product);
  // Only OK depends on the create or modify right; the other boxes stay editable.
  OKBtn->setEnabled(UserHasRights(isNew_ ? Right::ReleaseCreate : Right::ReleaseModify));

  // The form is reused across runs, so flags left from an earlier run are cleared; ShowLists above
  // did not set them.
  releaseStatusChanged_ = false;
  valueListsChanged_ = false;
  ListPages->setCurrentIndex(static_cast<int>(ReleaseListPage::ReleaseStatus));
  // setCurrentIndex emits currentChanged only when the index changes, so ListPagesChange is called
  // directly to set the colour button.
  ListPagesChange(ListPages->currentIndex());
  (isNew_ ? static_cast<QWidget *>(ProductBox) : StatusBox)->setFocus();
}

void TReleaseForm::ResetProductList() {
  TRACE_ROUTINE("releaseform", "TReleaseForm.ResetProductList");
  ProductBox->clear();
  ProductBox->addItems(AccessibleProducts(releaseTbl_.database()));
  const int preselected = ProductBox->findText(defaultProduct_, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // For an existing release the index is -1. For a new release it is the default product's index,
  // or -1 when that product is not among AccessibleProducts; a -1 then leaves an empty box.
  ProductBox->setCurrentIndex(isNew_ ? preselected : -1);
  if (ProductBox->currentIndex() < 0)
    ProductBox->setEditText(QString());
}

bool TReleaseForm::ProductKeyPress(QKeyEvent *event) {
  TRACE_ROUTINE("releaseform", "TReleaseForm.ProductKeyPress");
  const QString typed = event->text();
  // Returning true drops the key.
  if (typed.isEmpty() || !typed.at(0).isPrint())
    return false;  // Backspace, Enter and the control keys do their own work
  QLineEdit *edit = ProductBox->lineEdit();
  // Selected text counts as about to be replaced. For example, with a maximum of 10, 10 characters
  // typed and 3 selected, 7 < 10 lets the key through; with no selection it beeps and drops the
  // key.
  if (edit->text().size() - edit->selectedText().size() >= edit->maxLength()) {
    Ui().beep(BeepKind::Default);
    return true;
  }
  // Only case settings 1 and 2 rewrite the key; any other value lets the line edit insert it as
  // typed.
  if (productTextCase_ != 1 && productTextCase_ != 2)
    return false;
  // insert replaces any selection, as a typed key would.
  edit->insert(ForceTextCase(typed, productTextCase_));
  return true;
}

void TReleaseForm::ProductChange() {
  TRACE_ROUTINE("releaseform", "TReleaseForm.ProductChange");
  // This also covers pasted text, which ProductKeyPress does not see as a printable key.
  if (isNew_)
    RewriteEditText(*ProductBox->lineEdit(), ForceTextCase(ProductBox->lineEdit()->text(), productTextCase_));
}

void TReleaseForm::ReleaseChange() {
  TRACE_ROUTINE("releaseform", "TReleaseForm.ReleaseChange");
  if (isNew_)
    RewriteEditText(*ReleaseEdit, ForceTextCase(ReleaseEdit->text(), releaseTextCase_));
}

void TReleaseForm::ListPagesChange(int index) {
  TRACE_ROUTINE("releaseform", "TReleaseForm.ListPagesChange");
  // The Release Status list takes no colours, so the button is off on that page.
  SetColorsBtn->setEnabled(index != static_cast<int>(ReleaseListPage::ReleaseStatus));
}

void TReleaseForm::ListEdited(ReleaseListPage page) {
  if (showingLists_)
    return;
  if (page == ReleaseListPage::ReleaseStatus)
    releaseStatusChanged_ = true;
  else
    valueListsChanged_ = true;
}

ReleaseListPage TReleaseForm::shownPage() const {
  // qBound keeps the index in range; with no current tab (-1) the first page is used.
  return ReleaseListPages[qBound(0, ListPages->currentIndex(), ReleaseListPageCount - 1)];
}

QPlainTextEdit *TReleaseForm::ListEdit(ReleaseListPage page) const {
  return ListEdits[static_cast<int>(page)];
}

QStringList TReleaseForm::shownListValues() const {
  return ScrunchList(LinesOf(*ListEdit(shownPage())));
}

QStringList TReleaseForm::shownListColors() const {
  const QStringList *colors = PageColors(colorLists_, shownPage());
  // PageColors gives null for a page without a colour list, and an empty list is returned then.
  return colors ? *colors : QStringList();
}

void TReleaseForm::SetColorsBtnClick() {
  TRACE_ROUTINE("releaseform", "TReleaseForm.SetColorsBtnClick");
  // The colour list is changed in place inside colorLists_, and a cancelled colour window leaves
  // it as it was. The values offered come from the box as it is now, not as last saved.
  QStringList *shown = PageColors(colorLists_, shownPage());
  if (!shown)
    return;
  if (std::optional<QStringList> colors = EditColorList(ReleaseListCaption(shownPage()), shownListValues(), *shown, this))
    *shown = *colors;
}

ReleaseLists TReleaseForm::ShownLists() const {
  // Starts from colorLists_ so the colours are carried over, then replaces every page's values
  // with the box's lines, blank lines included.
  ReleaseLists lists = colorLists_;
  for (const ReleaseListPage page : ReleaseListPages)
    PageList(lists, page) = LinesOf(*ListEdit(page));
  return lists;
}

void TReleaseForm::ShowLists(const ReleaseLists &lists) {
  TRACE_ROUTINE("releaseform", "TReleaseForm.ShowLists");
  showingLists_ = true;
  for (const ReleaseListPage page : ReleaseListPages) {
    const QString text = PageList(lists, page).join(QLatin1Char('\n'));
    // setPlainText is skipped when the text already matches, which keeps the cursor and the undo
    // history of an unchanged box.
    if (ListEdit(page)->toPlainText() != text)
      ListEdit(page)->setPlainText(text);
  }
  showingLists_ = false;
  // colorLists_ takes the whole lists, but ShownLists reads back only its colours, because the
  // values are replaced from the boxes.
  colorLists_ = lists;
}

void TReleaseForm::FillStatusBox(const QStringList &statuses, const QString &status) {
  TRACE_ROUTINE("releaseform", "TReleaseForm.FillStatusBox");
  StatusBox->clear();
  StatusBox->addItems(ScrunchList(statuses));
  // A status that is not among the scrunched lines leaves no selection.
  StatusBox->setCurrentIndex(StatusBox->findText(status, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TReleaseForm::EditListBtnClick() {
  TRACE_ROUTINE("releaseform", "TReleaseForm.EditListBtnClick");
  ListEdit(shownPage())->setFocus();
}

void TReleaseForm::DefaultListBtnClick() {
  TRACE_ROUTINE("releaseform", "TReleaseForm.DefaultListBtnClick");
  const ReleaseListPage page = shownPage();
  if (Ui().ask(QStringLiteral("Are you sure you want to replace the ") + ReleaseListCaption(page) +
                   QStringLiteral(" with the default values?"),
               AskYes | AskNo, MessageKind::Warning) != AskYes)
    return;
  // Starts from ShownLists, so unsaved edits on other pages and the colours are kept; the default
  // is applied for the shown page.
  ReleaseLists lists = ShownLists();
  ApplyDefaultList(lists, page);
  ShowLists(lists);
  // Marks either the Release Status list or the other lists as changed, according to which page
  // was replaced.
  ListsReplaced(page == ReleaseListPage::ReleaseStatus, page != ReleaseListPage::ReleaseStatus);
}

void TReleaseForm::DefaultAllBtnClick() {
  TRACE_ROUTINE("releaseform", "TReleaseForm.DefaultAllBtnClick");
  if (Ui().ask(QStringLiteral("Are you sure you want to replace all lists with the default values?"), AskYes | AskNo,
               MessageKind::Warning) != AskYes)
    return;
  ReleaseLists lists = ShownLists();
  ApplyDefaultLists(lists);
  ShowLists(lists);
  ListsReplaced(true, true);
}

std::optional<ReleaseLists> TReleaseForm::ChooseListsToCopy(const QString &caption) {
  TRACE_ROUTINE("releaseform", "TReleaseForm.ChooseListsToCopy");
  const std::shared_ptr<db::Database> database = releaseTbl_.database();
  // Checked before opening the chooser, so the user is not asked to pick from nothing.
  if (!AnyReleasesExist(database)) {
    Ui().warn(QStringLiteral("There are no other products or releases to copy from."));
    return std::nullopt;
  }
  if (!copyRelForm_.ChooseRelease(caption, QStringLiteral("Select a Product && Release to Copy From and Click OK.")))
    return std::nullopt;
  // The lists are read from the database for the chosen product and release.
  return ReadReleaseLists(database, copyRelForm_.chosenProduct(), copyRelForm_.chosenRelease());
}

void TReleaseForm::CopyListBtnClick() {
  TRACE_ROUTINE("releaseform", "TReleaseForm.CopyListBtnClick");
  const ReleaseListPage page = shownPage();
  const std::optional<ReleaseLists> source = ChooseListsToCopy(QStringLiteral("Copy List"));
  if (!source)
    return;
  ReleaseLists lists = ShownLists();
  // Unsaved edits on the other pages and the colours come from ShownLists; the source is copied in
  // for the shown page.
  CopyReleaseList(lists, *source, page);
  ShowLists(lists);
  ListsReplaced(page == ReleaseListPage::ReleaseStatus, page != ReleaseListPage::ReleaseStatus);
}

void TReleaseForm::CopyAllBtnClick() {
  TRACE_ROUTINE("releaseform", "TReleaseForm.CopyAllBtnClick");
  const std::optional<ReleaseLists> source = ChooseListsToCopy(QStringLiteral("Copy All Lists"));
  if (!source)
    return;
  ReleaseLists lists = ShownLists();
  CopyReleaseLists(lists, *source);
  ShowLists(lists);
  ListsReplaced(true, true);
}

void TReleaseForm::ListsReplaced(bool releaseStatus, bool others) {
  TRACE_ROUTINE("releaseform", "TReleaseForm.ListsReplaced");
  if (others)
    valueListsChanged_ = true;
  if (releaseStatus) {
    releaseStatusChanged_ = true;
    // The check runs at once because the list box may never have had the focus to lose.
    ProdStatusListExit();
  }
}

void TReleaseForm::ProdStatusListExit() {
  TRACE_ROUTINE("releaseform", "TReleaseForm.ProdStatusListExit");
  // The message box of the check moves the focus too.
  if (!releaseStatusChanged_ || checkingStatus_)
    return;
  // The flag stays set until the message has closed, so a focus-out during the message does
  // nothing more.
  checkingStatus_ = true;
  const QStringList statuses = ScrunchList(ShownLists().productStatus);
  // ChooseReleaseStatus decides from the current status and the new lines which status the box
  // shows; choice.kept picks the message text.
  const ReleaseStatusChoice choice = ChooseReleaseStatus(StatusBox->currentText(), statuses);
  FillStatusBox(statuses, choice.status);
  Ui().inform(ReleaseStatusChangedText(choice.kept));
  releaseStatusChanged_ = false;
  StatusBox->setFocus();
  checkingStatus_ = false;
}

bool TReleaseForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == ProductBox->lineEdit() && event->type() == QEvent::KeyPress)
    return ProductKeyPress(static_cast<QKeyEvent *>(event));
  if (watched == ListEdit(ReleaseListPage::ReleaseStatus) && event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    // Leaving for another window, or for Cancel, is not leaving the list.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
        QApplication::focusWidget() != CancelBtn)
      ProdStatusListExit();
  }
  return QDialog::eventFilter(watched, event);
}

void TReleaseForm::OKBtnClick() {
  TRACE_ROUTINE("releaseform", "TReleaseForm.OKBtnClick");
  ReleaseEntry entry;
  // For the editable combo this is the product text typed or chosen.
  entry.product = ProductBox->currentText();
  entry.release = ReleaseEdit->text();
  entry.status = StatusBox->currentText();
  entry.hidden = HiddenChk->isChecked();
  entry.description = DescriptionEdit->text();
  entry.notes = NotesEdit->text();
  entry.responsible1 = Responsible1Edit->text();
  entry.responsible2 = Responsible2Edit->text();
  entry.startDate = StartDateEdit->text();
  entry.deliveryDate = DeliveryDateEdit->text();
  entry.lists = ShownLists();
  // valueListsChanged_ tells SaveRelease whether the four value lists were changed, and
  // reapplyView_ is passed for refreshing the main window's view.
  const ReleaseSaveOutcome outcome = SaveRelease(releaseTbl_, isNew_, entry, valueListsChanged_, reapplyView_);
  // entry.lists is shown again whatever the outcome. A failed list brings its page to the front, a
  // status reset refills the status box, and only a saved release closes the dialog.
  ShowLists(entry.lists);
  if (outcome.failedList) {
    ListPages->setCurrentIndex(static_cast<int>(*outcome.failedList));
    ListEdit(*outcome.failedList)->setFocus();
  }
  if (outcome.statusReset) {
    FillStatusBox(entry.lists.productStatus, entry.status);
    StatusBox->setFocus();
  }
  if (outcome.saved)
    accept();
}

void TReleaseForm::done(int result) {
  TRACE_ROUTINE("releaseform", "TReleaseForm.FormClose");
  // Closing is not leaving the Release Status list to work elsewhere.
  releaseStatusChanged_ = false;
  // The insert or edit that NewRelease or EditRelease began is cancelled, so their caller gets
  // false and nothing is stored.
  if (result != QDialog::Accepted)
    releaseTbl_.cancel();
  QDialog::done(result);
}
