#pragma once
// The first pages of a tab set, each the values that may be chosen beside those chosen.
// A double click, or the arrows between the lists, asks for the selected values of that
// page to move across; the window moves them and shows the lists again. One pair of
// arrows serves every list page and shows only on them.

#include <QObject>
#include <QStringList>

#include <vector>

class QListWidget;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

class TPairedListPages : public QObject {
  Q_OBJECT
public:
  explicit TPairedListPages(QTabWidget *tabs);

  // Adds the next list page as a tab; list pages come before the window's other pages.
  void AddPage(const QString &tabCaption, const QString &chosenCaption);
  int count() const { return int(pages_.size()); }
  QListWidget *offeredList(int page) const { return pages_[page].offered; }
  QListWidget *chosenList(int page) const { return pages_[page].chosen; }

  void ShowPage(int page, const QStringList &offered, const QStringList &chosen);
  // Disabled, the lists and the arrows take no moves.
  void SetEnabled(bool enabled);

signals:
  void moveToChosen(int page, const QStringList &values);
  void moveToOffered(int page, const QStringList &values);

private:
  struct Page {
    QWidget *widget = nullptr;
    QListWidget *offered = nullptr;
    QListWidget *chosen = nullptr;
    QVBoxLayout *arrows = nullptr;
  };
  // The list page shown, or -1 when another page is.
  int currentPage() const;
  void ShowArrows();
  void Add(int page);
  void Remove(int page);

  QTabWidget *tabs_;
  std::vector<Page> pages_;
  QPushButton *addBtn_;
  QPushButton *removeBtn_;
};
