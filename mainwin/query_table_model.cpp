/*
 * Serves the records of a db::Query to Qt item views as a flat table, with one column per
 * GridColumn. Every read goes through row(), which fetches a block of RowBlock records into the
 * blocks_ cache and lays each record out as the columns' values followed by the extra row fields.
 * data() and fieldValue() pick values from that cached layout. setQuery, reload and setRowFields
 * reset the model and empty the cache, because cached rows were read with the old query or the old
 * field list. Drags carry only the sorted, distinct row numbers.
 */
#include "mainwin/query_table_model.h"

#include "base/call_trace.h"
#include "data/dates.h"
#include "data/engine.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMimeData>
#include <QTime>

#include <algorithm>

namespace {

// Rows read at a time, and how many such blocks are kept: a few screens' worth.
constexpr int RowBlock = 128;
// Once the cache holds 16 blocks, all of them are dropped before the next block is read, so at
// most 16 × 128 = 2048 rows are held at once.
constexpr int KeptBlocks = 16;

}  // namespace

QueryTableModel::QueryTableModel(QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {
  TRACE_ROUTINE("bugmain", "QueryTableModel.Create");
}

void QueryTableModel::setRowFields(const QStringList &fields) {
  TRACE_ROUTINE("bugmain", "QueryTableModel.SetRowFields");
  // Rows already cached were read without the new fields, so the cache must be emptied inside the
  // reset.
  beginResetModel();
  rowFields_ = fields;
  blocks_.clear();
  endResetModel();
}

void QueryTableModel::setQuery(db::Query *query) {
  TRACE_ROUTINE("bugmain", "QueryTableModel.SetQuery");
  query_ = query;
  reload();
}

void QueryTableModel::reload() {
  TRACE_ROUTINE("bugmain", "QueryTableModel.Reload");
  beginResetModel();
  blocks_.clear();
  // The count is taken only here; a null or closed query shows zero rows until the next reload.
  rowCount_ = query_ && query_->isOpen() ? query_->recordCount() : 0;
  endResetModel();
}

int QueryTableModel::columnForField(const QString &field) const {
  TRACE_ROUTINE("bugmain", "QueryTableModel.ColumnForField");
  // Matches ignoring case and skips columns without a field, so an empty field name always gives
  // -1.
  for (int i = 0; i < columns_.size(); ++i)
    if (!columns_[i].field.isEmpty() && columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

int QueryTableModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : rowCount_;
}

int QueryTableModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

const QueryTableModel::Row *QueryTableModel::row(int row) const {
  TRACE_ROUTINE("bugmain", "QueryTableModel.Row");
  if (!query_ || !query_->isOpen() || row < 0 || row >= rowCount_)
    return nullptr;
  // Blocks are keyed by their first row; for example, row 300 gives 300 − 300 % 128 = 256, which
  // is the block covering rows 256 to 383.
  const int first = row - row % RowBlock;
  auto found = blocks_.constFind(first);
  if (found == blocks_.constEnd()) {
    // The whole cache is cleared at once rather than one block evicted, which also invalidates
    // every Row pointer handed out earlier.
    if (blocks_.size() >= KeptBlocks)
      blocks_.clear();
    QList<int> fieldIndexes;
    const QStringList names = query_->fieldNames();
    for (const GridColumn &column : columns_)
      fieldIndexes.append(column.field.isEmpty() ? -1 : static_cast<int>(names.indexOf(column.field)));
    for (const QString &field : rowFields_)
      fieldIndexes.append(static_cast<int>(names.indexOf(field)));
    QList<Row> rows;
    // The query's current record is saved and restored after the block is read; if recordNumber()
    // is negative, the query is left wherever the reading ended.
    const int current = query_->recordNumber();
    query_->moveTo(first);
    // The block stops at 128 rows, at rowCount_, or at eof, so it can hold fewer rows than the
    // count promised if records vanished since reload.
    for (int r = first; r < first + RowBlock && r < rowCount_ && !query_->eof(); ++r) {
      Row values;
      values.reserve(fieldIndexes.size());
      for (int index : fieldIndexes)
        values.append(index < 0 ? QVariant() : query_->value(index));
      rows.append(std::move(values));
      query_->next();
    }
    if (current >= 0)
      query_->moveTo(current);
    found = blocks_.insert(first, std::move(rows));
  }
  const int offset = row - first;
  // A short block yields null for rows past its end. The pointer stays valid only until the next
  // block read or reset empties blocks_.
  return offset < found->size() ? &(*found)[offset] : nullptr;
}

QVariant QueryTableModel::fieldValue(int row, const QString &field) const {
  TRACE_ROUTINE("bugmain", "QueryTableModel.FieldValue");
  int at = columnForField(field);
  if (at < 0) {
    const qsizetype extra = rowFields_.indexOf(field);
    if (extra < 0)
      return {};
    // Extra fields sit after the columns; with 5 columns, the second row field is at slot 5 + 1 =
    // 6.
    at = static_cast<int>(columns_.size() + extra);
  }
  const Row *values = this->row(row);
  return values && at < values->size() ? values->at(at) : QVariant();
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::CheckStateRole && role != Qt::EditRole))
    return {};
  const Row *values = row(index.row());
  if (!values || index.column() >= values->size())
    return {};
  const QVariant &value = values->at(index.column());
  // Booleans answer only CheckStateRole as a check mark; their display text is left empty.
  const bool isBoolean = value.typeId() == QMetaType::Bool;
  if (role == Qt::CheckStateRole)
    return isBoolean ? QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
  if (role == Qt::EditRole)
    return value;
  return isBoolean ? QVariant() : QVariant(displayText(value));
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size())
    return QAbstractTableModel::headerData(section, orientation, role);
  return columns_[section].title;
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex &index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

QStringList QueryTableModel::mimeTypes() const {
  return {QString::fromLatin1(GridRowsMimeType)};
}

QMimeData *QueryTableModel::mimeData(const QModelIndexList &indexes) const {
  TRACE_ROUTINE("bugmain", "QueryTableModel.MimeData");
  QList<int> rows;
  for (const QModelIndex &index : indexes)
    if (index.isValid())
      rows.append(index.row());
  std::sort(rows.begin(), rows.end());
  // A selected row arrives once per column, so the rows are sorted and duplicates removed; indexes
  // on rows 7, 3 and 7 give "3\n7\n".
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  QByteArray lines;
  for (int row : rows)
    lines += QByteArray::number(row) + '\n';
  auto *data = new QMimeData;
  data->setData(QString::fromLatin1(GridRowsMimeType), lines);
  return data;
}

Qt::DropActions QueryTableModel::supportedDragActions() const {
  return Qt::MoveAction | Qt::CopyAction;
}

QString QueryTableModel::displayText(const QVariant &value) {
  if (value.isNull())
    return {};
  switch (value.typeId()) {
  case QMetaType::QDate:
    return QLocale().toString(value.toDate(), ShortDateFormat());
  case QMetaType::QTime:
    return QLocale().toString(value.toTime(), ShortTimeFormat());
  case QMetaType::QDateTime:
    return QLocale().toString(value.toDateTime(), ShortDateFormat() + u' ' + ShortTimeFormat());
  default:
    return value.toString();
  }
}
