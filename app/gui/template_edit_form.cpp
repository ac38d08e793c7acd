/*
 * Builds the template editor dialog around a TemplateEditor, which holds the text and status that
 * the dialog only mirrors. Typing passes the whole text to editor_.edit. The toolbar commands ask
 * editor_ to create, open or save a template and then redraw the text and status through
 * ShowEditor. Closing is refused while editor_.mayClose says no. Field tags reach the text three
 * ways, through the Insert button, a double click in the tag list or a drag from the list, and
 * each ends in InsertTag, which pastes the tag's text at the caret.
 */
#include "app/gui/template_edit_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_placement.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A MIME type of the program's own, so the editing area can tell a dragged tag from ordinary
// dragged text.
constexpr char TagMimeType[] = "application/x-faultbook-field-tag";

// The tag list drags its tags by name.
class FieldTagList : public QListWidget {
protected:
  // Only the first of the dragged items is carried, as its name in UTF-8.
  QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override {
    auto *data = new QMimeData;
    if (!items.isEmpty())
      data->setData(QString::fromLatin1(TagMimeType), items.first()->text().toUtf8());
    return data;
  }
  QStringList mimeTypes() const override { return {QString::fromLatin1(TagMimeType)}; }
};

}  // namespace

// The editing area: a tag dropped on it goes in at the character under the drop point.
class TemplateTextEdit : public QPlainTextEdit {
public:
  explicit TemplateTextEdit(TTemplateEditForm &form) : form_(form) {}

protected:
  bool isTag(const QMimeData *data) const { return data->hasFormat(QString::fromLatin1(TagMimeType)); }
  // Accepting both the enter and the move events is what lets a tag drop reach dropEvent; other
  // data keeps QPlainTextEdit's own handling.
  void dragEnterEvent(QDragEnterEvent *event) override {
    if (isTag(event->mimeData()))
      event->acceptProposedAction();
    else
      QPlainTextEdit::dragEnterEvent(event);
  }
  void dragMoveEvent(QDragMoveEvent *event) override {
    if (isTag(event->mimeData()))
      event->acceptProposedAction();
    else
      QPlainTextEdit::dragMoveEvent(event);
  }
  void dropEvent(QDropEvent *event) override {
    if (!isTag(event->mimeData()))
      return QPlainTextEdit::dropEvent(event);
    // The caret moves to the drop point first, because InsertTag pastes at the caret.
    setTextCursor(cursorForPosition(event->position().toPoint()));
    form_.InsertTag(QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(TagMimeType))));
    event->acceptProposedAction();
  }

private:
  TTemplateEditForm &form_;
};

// editor_ is built from path before any widget exists; it is started only when the window is
// shown.
TTemplateEditForm::TTemplateEditForm(const QString &path, QWidget *owner) : QDialog(owner), editor_(path) {
  TRACE_ROUTINE("templateedit", "TTemplateEditForm.FormCreate");
  setWindowTitle(QStringLiteral("Notification Template Editor"));
  TemplateMemo = new TemplateTextEdit(*this);
  TemplateMemo->setObjectName(QStringLiteral("TemplateMemo"));
  TemplateMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab types a tab character into the template instead of moving focus.
  TemplateMemo->setTabChangesFocus(false);
  TemplateMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TemplateMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TagList = new FieldTagList;
  TagList->setObjectName(QStringLiteral("TagList"));
  TagList->addItems(TemplateFieldTags());
  TagList->setDragEnabled(true);
  StatusBar = new QStatusBar;
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);

  // Each action gets an object name from the table so tests can find it; text, name and handler
  // stay together in one row.
  auto *toolBar = new QToolBar;
  const struct {
    const char *text;
    const char *name;
    void (TTemplateEditForm::*handler)();
  } commands[] = {{"New Template", "NewBtn", &TTemplateEditForm::NewBtnClick},
                  {"Open Template", "OpenBtn", &TTemplateEditForm::OpenBtnClick},
                  {"Save Template", "SaveBtn", &TTemplateEditForm::SaveBtnClick},
                  {"Insert Field Tag", "InsertBtn", &TTemplateEditForm::InsertBtnClick}};
  for (const auto &c : commands) {
    QAction *action = toolBar->addAction(QString::fromLatin1(c.text));
    action->setObjectName(QString::fromLatin1(c.name));
    connect(action, &QAction::triggered, this, c.handler);
  }

  auto *tags = new QGroupBox(QStringLiteral("Field Tags"));
  tags->setMaximumWidth(240);  // the text gets the room
  auto *tagsLayout = new QVBoxLayout(tags);
  tagsLayout->addWidget(TagList);
  auto *body = new QHBoxLayout;
  body->addWidget(TemplateMemo, 1);
  body->addWidget(tags);
  auto *layout = new QVBoxLayout(this);
  layout->setMenuBar(toolBar);
  layout->addLayout(body, 1);
  layout->addWidget(StatusBar);

  // Every change hands the full text to editor_; ShowEditor blocks this signal while it sets the
  // text itself, so showing is not recorded as an edit.
  connect(TemplateMemo, &QPlainTextEdit::textChanged, this, [this] { editor_.edit(TemplateMemo->toPlainText()); });
  connect(TagList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { InsertTag(item->text()); });
  // Without an owner the dialog keeps its default size.
  if (owner)
    resize(ShareOf(owner->window()->size(), 0.9));
}

void TTemplateEditForm::showEvent(QShowEvent *event) {
  TRACE_ROUTINE("templateedit", "TTemplateEditForm.FormShow");
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, such as restoring a minimized window;
  // editor_.start runs only for show events the program itself causes.
  if (event->spontaneous())
    return;
  editor_.start();
  ShowEditor();
}

void TTemplateEditForm::ShowEditor() {
  TRACE_ROUTINE("templateedit", "TTemplateEditForm.ShowEditor");
  // Compared first so that the caret and scroll position are kept when the text already matches.
  if (TemplateMemo->toPlainText() != editor_.text()) {
    const QSignalBlocker quiet(TemplateMemo);  // showing the text is no change of it
    TemplateMemo->setPlainText(editor_.text());
  }
  StatusBar->showMessage(editor_.statusText());
}

void TTemplateEditForm::NewBtnClick() {
  TRACE_ROUTINE("templateedit", "TTemplateEditForm.NewBtnClick");
  if (editor_.newTemplate())
    ShowEditor();
}

void TTemplateEditForm::OpenBtnClick() {
  TRACE_ROUTINE("templateedit", "TTemplateEditForm.OpenBtnClick");
  if (editor_.openTemplate())
    ShowEditor();
}

void TTemplateEditForm::SaveBtnClick() {
  TRACE_ROUTINE("templateedit", "TTemplateEditForm.SaveBtnClick");
  if (editor_.saveTemplate())
    ShowEditor();
}

void TTemplateEditForm::InsertBtnClick() {
  TRACE_ROUTINE("templateedit", "TTemplateEditForm.InsertBtnClick");
  // Needs both a current item and its selection; a current item that is not selected inserts
  // nothing.
  if (QListWidgetItem *item = TagList->currentItem(); item && item->isSelected())
    InsertTag(item->text());
}

void TTemplateEditForm::InsertTag(const QString &tag) {
  TRACE_ROUTINE("templateedit", "TTemplateEditForm.InsertTag");
  // The tag goes through the clipboard so that paste replaces any selected text and moves the
  // caret past the tag; the clipboard keeps the tag text afterwards.
  QApplication::clipboard()->setText(FieldTagText(tag));
  TemplateMemo->paste();
  TemplateMemo->setFocus();
}

void TTemplateEditForm::done(int result) {
  TRACE_ROUTINE("templateedit", "TTemplateEditForm.FormCloseQuery");
  // Escape and the close box both come here; unsaved changes may keep the window open.
  if (!editor_.mayClose())
    return;
  QDialog::done(result);
}
