#pragma once

#include "field.h"

#include <fb/message.h>

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSet>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace fb {
class Connection;
class Statement;
}

namespace db {

enum class DatasetState { Inactive, Browse, Insert, Edit };

// One fetched row: the select's output, packed, plus blob contents read or assigned.
struct Row
{
    QByteArray data;
    mutable QMap<int, QByteArray> blobs;
    QSet<int> changedBlobs;
};

// Rows of one select, fetched as they are needed, with a current row, states and events.
// Subclasses say how a row is written back (editable query, whole table).
class Dataset : public QObject
{
    Q_OBJECT

public:
    Dataset(fb::Connection *connection, const QString &name, QObject *parent = nullptr);
    ~Dataset() override;

    fb::Connection *connection() const { return m_connection; }

    Field *addField(const QString &name, FieldType type, int size = 0);
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const { return m_fields.at(size_t(index)).get(); }
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const;

    DatasetState state() const { return m_state; }
    bool isActive() const { return m_state != DatasetState::Inactive; }
    bool isEditing() const { return m_state == DatasetState::Insert || m_state == DatasetState::Edit; }
    bool isEmpty() const;
    int currentRow() const { return m_current; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }

    void open();
    // For a select that may take long. It runs, and its first `rows` rows are read, here for up
    // to `waitMs`: true when done by then (the dataset is open as open() leaves it, or the error
    // is thrown). Past that it is stopped and runs again on a thread of its own, so the caller's
    // thread is free: `ended` is called on this thread once it is done (with the error, if any).
    // Another open, a close or cancelOpening() abandons it, and the engine stops the statement.
    // A subclass that owns the select's statement calls cancelOpening() in its destructor.
    bool openInBackground(int rows, int waitMs, std::function<void(std::exception_ptr)> ended);
    bool isOpening() const { return m_opening != nullptr; }
    void cancelOpening();
    void close();
    // Re-reads the current row only.
    void refresh();
    void append();
    // On an empty dataset this starts a new row, as editing nothing can only mean adding.
    void edit();
    void post();
    void cancel();
    void remove();
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row);
    // Exact, whole-value comparison; fetches as far as needed. The current row stays when nothing matches.
    bool locate(const QString &fieldName, const QVariant &value);
    // Posts pending input, as leaving a row does.
    void checkBrowseMode();

    int fetchedCount() const { return int(m_rows.size()); }
    bool allFetched() const { return m_allFetched; }
    // Fetches up to count more rows; returns how many came.
    int fetchMore(int count);
    void fetchAll();
    // The number of rows, fetching them all.
    int recordCount();

    // Reading and writing through fields.
    QVariant rawValue(int row, const Field *field) const;
    // A fetched value's bytes as stored, for readers that turn many values into text; a field
    // not bound gives a cell without column. Blobs are read through rawValue().
    fb::MessageLayout::Cell cell(int row, const Field *field) const;
    void setFieldValue(Field *field, const QVariant &value);

signals:
    void afterOpen(db::Dataset *dataset);
    void afterClose(db::Dataset *dataset);
    void afterInsert(db::Dataset *dataset);
    void afterEdit(db::Dataset *dataset);
    void beforePost(db::Dataset *dataset);
    void afterPost(db::Dataset *dataset);
    void afterCancel(db::Dataset *dataset);
    void afterDelete(db::Dataset *dataset);
    void afterScroll(db::Dataset *dataset);
    void afterRefresh(db::Dataset *dataset);

    // For views: what changed in the rows.
    void rowsReset();
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);
    void stateChanged(db::DatasetState state);
    void fieldChanged(db::Field *field);
    // The key of the current row changed without a move (a new row got its key on post).
    void currentKeyChanged();

protected:
    // The select, prepared and with its parameters set, ready to open.
    virtual fb::Statement *prepareSelect() = 0;
    virtual void applyInsert(Row &row) = 0;
    virtual void applyUpdate(const Row &oldRow, Row &row) = 0;
    virtual void applyDelete(const Row &row) = 0;
    // Re-reads row from the server; false when it is gone.
    virtual bool rereadRow(Row &row) = 0;
    // Called after the before-post event and before the required test.
    virtual void prepareNewRowForPost(Row &) {}
    // An integer column that tells rows apart, or empty.
    virtual QString keyFieldName() const { return {}; }

    const fb::MessageLayout &layout() const { return m_layout; }
    const Row &row(int index) const { return m_rows.at(size_t(index)); }
    Row &currentRowData() { return m_rows.at(size_t(m_current)); }
    // Sets the statement's parameters from a row: OLD_X from oldRow, X from row.
    void bindRow(fb::Statement &statement, const Row &row, const Row *oldRow) const;
    // Copies the output of a singleton statement into row by column name.
    void copyOutput(const fb::Statement &statement, Row &row) const;
    // Runs a one-row select bound from row and takes its values; false when it finds nothing.
    bool reread(fb::Statement &statement, Row &row) const;
    // The statement kept in slot, prepared again only when its text changed.
    fb::Statement &cachedStatement(std::unique_ptr<fb::Statement> &slot, const QString &sql) const;
    QVariant columnValue(const Row &row, int column) const;
    int columnOf(const QString &name) const { return m_layout.indexOf(name); }

private:
    struct Opening;
    // The open statement becomes the dataset's cursor; rows read ahead come first.
    void start(fb::Statement *statement);
    void finishOpening(quint64 generation);
    void bindFields();
    // Fetched rows are packed into large blocks rather than one allocation each.
    QByteArray storeFetched(const char *message);
    void setState(DatasetState state);
    bool ensureFetched(int row);
    void eraseRow(int index);
    void scrolled();
    void requireActive() const;
    void requireBrowse(const char *operation) const;

    fb::Connection *m_connection;
    std::vector<std::unique_ptr<Field>> m_fields;
    bool m_dynamicFields = false;
    DatasetState m_state = DatasetState::Inactive;
    fb::Statement *m_cursor = nullptr;
    fb::MessageLayout m_layout;
    std::vector<Row> m_rows;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_blockFree = nullptr;
    size_t m_blockLeft = 0;
    Row m_oldRow;
    int m_current = -1;
    int m_rowBeforeInsert = -1;
    // Rows appended since the open while rows were still to fetch; they stay after those.
    int m_appendedTail = 0;
    // Keys of rows posted while rows were still to fetch; the cursor may bring them again.
    QSet<qint64> m_postedKeys;
    int m_keyColumn = -1;
    bool m_allFetched = true;
    std::deque<QByteArray> m_readAhead;
    bool m_cursorAtEnd = false;
    std::unique_ptr<Opening> m_opening;
    quint64 m_openings = 0;
    bool m_bof = true;
    bool m_eof = true;
};

}
