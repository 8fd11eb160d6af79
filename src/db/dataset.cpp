/*
 * Holds the rows of one select in memory, read from a cursor only as far as they are needed, with
 * a current row and Browse, Insert and Edit states; subclasses supply the select and the
 * statements that write rows back. open() and openInBackground() prepare the select and hand it to
 * start(), which binds fields, fetches the first row and emits the open events. fetchMore() then
 * drains rows read ahead before asking the cursor, packing each row into shared blocks. Edits
 * unpack the current row, change it and repack it; post() writes through the subclass, re-reads
 * the row and remembers its key so that the cursor's repeat of it is skipped. A background open
 * shares an Opening with its reading thread, and finishOpening() or cancelOpening() joins that
 * thread.
 */
#include "dataset.h"

#include <fb/connection.h>
#include <fb/deadline.h>
#include <fb/error.h>
#include <fb/statement.h>

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace db {
namespace {

// Maps the engine's column kind to a field type: SQL_SHORT integers become SmallInt, other
// integers Integer, the three date and time kinds DateTime, and any other kind falls to String.
FieldType fieldTypeFor(const fb::Column &column)
{
    switch (column.kind) {
    case fb::ValueKind::Integer:
        return column.sqlType == SQL_SHORT ? FieldType::SmallInt : FieldType::Integer;
    case fb::ValueKind::Float:
        return FieldType::Float;
    case fb::ValueKind::DateTime:
    case fb::ValueKind::Date:
    case fb::ValueKind::Time:
        return FieldType::DateTime;
    case fb::ValueKind::Blob:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

// Another user's post of the same row (every voucher updates its account's row) holds it until
// that user's commit, a moment later. A write that meets it is tried again a few times, waiting
// a little longer each time (about 1.5 s in all), before the conflict is reported.
template <typename Write>
void withLockRetry(Write write)
{
    // Five retries after the first try: the waits are 50, 100, 200, 400 and 800 ms, 1550 ms in
    // all, and a sixth failure is rethrown.
    constexpr int kRetries = 5;
    for (int attempt = 0;; ++attempt) {
        try {
            write();
            return;
        } catch (const fb::Error &error) {
            // Only lock conflicts are retried; any other error propagates at once.
            if (!error.isLockConflict() || attempt == kRetries)
                throw;
            QThread::msleep(50UL << attempt);
        }
    }
}

// Two nulls are equal and a null never equals a value; when either side is a string both sides are
// compared as text, so an integer 5 matches "5".
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a == b;
}

}

// The name becomes the objectName that every error message of this class starts with.
Dataset::Dataset(fb::Connection *connection, const QString &name, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
    setObjectName(name);
}

Dataset::~Dataset()
{
    // The reading thread must be stopped and joined before the members it uses are destroyed.
    cancelOpening();
}

Field *Dataset::addField(const QString &name, FieldType type, int size)
{
    // Names are stored upper-case, and findField() compares without regard to case.
    m_fields.push_back(std::make_unique<Field>(this, name.toUpper(), type, size));
    return m_fields.back().get();
}

Field *Dataset::findField(const QString &name) const
{
    for (const auto &field : m_fields) {
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

// Unlike findField(), this throws for an unknown name rather than returning null.
Field *Dataset::fieldByName(const QString &name) const
{
    Field *field = findField(name);
    if (!field)
        throw fb::Error(QStringLiteral("%1: \"%2\" alanı bulunamadı.").arg(objectName(), name));
    return field;
}

bool Dataset::isEmpty() const
{
    return m_rows.empty();
}

void Dataset::requireActive() const
{
    if (!isActive())
        throw fb::Error(QStringLiteral("%1: kapalı bir veri kümesinde bu işlem yapılamaz.").arg(objectName()));
}

void Dataset::setState(DatasetState state)
{
    // Emits stateChanged only on a real change.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Dataset::bindFields()
{
    // With no declared fields, or with fields built here on an earlier open, one field is rebuilt
    // per output column, skipping VELKORA_ columns. m_dynamicFields stays true, so each later open
    // rebuilds them from its own layout.
    if (m_fields.empty() || m_dynamicFields) {
        m_fields.clear();
        m_dynamicFields = true;
        for (int i = 0; i < m_layout.count(); ++i) {
            const fb::Column &column = m_layout.column(i);
            if (column.name.startsWith(QStringLiteral("VELKORA_")))
                continue;
            Field *field = addField(column.name, fieldTypeFor(column), int(column.length));
            field->setColumnIndex(i);
        }
        return;
    }
    // Declared fields are matched to output columns by name; one that the select does not return
    // fails the open.
    for (const auto &field : m_fields) {
        const int index = m_layout.indexOf(field->fieldName());
        if (index < 0)
            throw fb::Error(QStringLiteral("%1: \"%2\" alanı sorgunun sonucunda yok.").arg(objectName(), field->fieldName()));
        field->setColumnIndex(index);
    }
}

void Dataset::open()
{
    // A background open under way is abandoned first; an already active dataset is left as it is,
    // without running the select again.
    cancelOpening();
    if (isActive())
        return;
    fb::Statement *statement = prepareSelect();
    statement->open();
    // The plain open reads nothing ahead, so the queue is emptied and the cursor is not taken to
    // be at its end.
    m_readAhead.clear();
    m_cursorAtEnd = false;
    start(statement);
}

void Dataset::start(fb::Statement *statement)
{
    // The statement must already be open. If binding fails, the cursor is closed and the dataset's
    // rows and state are not touched.
    m_cursor = statement;
    m_layout = statement->output();
    try {
        bindFields();
    } catch (...) {
        m_cursor->closeCursor();
        m_cursor = nullptr;
        m_readAhead.clear();
        throw;
    }
    m_rows.clear();
    m_appendedTail = 0;
    m_postedKeys.clear();
    const QString key = keyFieldName();
    m_keyColumn = key.isEmpty() ? -1 : m_layout.indexOf(key);
    m_allFetched = false;
    // The state is set without setState(), so stateChanged is emitted only once the first row has
    // come; a failed fetch returns it to Inactive without any signal.
    m_state = DatasetState::Browse;
    try {
        // One row is fetched so that the current row, bof and eof are known at once.
        fetchMore(1);
    } catch (...) {
        m_state = DatasetState::Inactive;
        if (m_cursor)
            m_cursor->closeCursor();
        m_cursor = nullptr;
        m_readAhead.clear();
        throw;
    }
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    emit stateChanged(m_state);
    emit rowsReset();
    emit afterOpen(this);
    scrolled();
}

namespace {

// Runs the open statement's select and reads up to rows of it ahead, as fetched messages; true
// when the select has no more. Stops early once stop is set.
bool readAhead(fb::Statement &statement, int rows, std::deque<QByteArray> &read, const std::atomic<bool> *stop = nullptr)
{
    // A cancel before the start reads nothing and reports no end.
    if (stop && *stop)
        return false;
    // The statement is opened on the thread that reads it. Each fetched row is copied, because the
    // output buffer is reused by the next fetch.
    statement.open();
    const unsigned length = statement.output().length();
    while (int(read.size()) < rows && !(stop && *stop)) {
        if (!statement.fetch())
            return true;
        read.emplace_back(statement.outputBuffer(), int(length));
    }
    // False means the row count was reached or the stop was set; the cursor stays open for
    // fetchMore() to go on.
    return false;
}

}

// What the reading thread and this one share; the rest belongs to the reading thread until done.
struct Dataset::Opening
{
    // Tells this opening apart from later ones, so a queued finish for an abandoned one is
    // ignored.
    quint64 generation = 0;
    fb::Statement *statement = nullptr;
    int rows = 0;
    std::function<void(std::exception_ptr)> ended;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable doneChanged;
    // Guarded by mutex; doneChanged is notified when it turns true.
    bool done = false;
    // Read by readAhead() between fetches, without the mutex.
    std::atomic<bool> cancelled {false};
    std::deque<QByteArray> read;
    bool reachedEnd = false;
    std::exception_ptr error;
};

bool Dataset::openInBackground(int rows, int waitMs, std::function<void(std::exception_ptr)> ended)
{
    cancelOpening();
    // close() leaves the dataset Inactive until the select ends; at least one row is always read
    // ahead.
    close();
    rows = std::max(rows, 1);
    fb::Statement *statement = prepareSelect();
    if (waitMs > 0) {
        // The quick road, here: most selects are done long before the wait is over, and a thread
        // would cost more than they do. One that is not is stopped then and runs again elsewhere.
        std::deque<QByteArray> read;
        bool reachedEnd = false;
        fb::Deadline deadline(m_connection, waitMs);
        try {
            reachedEnd = readAhead(*statement, rows, read);
        } catch (const fb::Error &) {
            statement->closeCursor();
            // An error that the deadline reports as the wait running out is not thrown; the select
            // is prepared again and run on a thread, with waitMs 0.
            if (!deadline.end())
                throw;
            return openInBackground(rows, 0, std::move(ended));
        }
        deadline.end();
        // The rows read become the queue that fetchMore() drains before the cursor; reachedEnd
        // keeps it from fetching past the end.
        m_readAhead = std::move(read);
        m_cursorAtEnd = reachedEnd;
        start(statement);
        return true;
    }
    // The thread gets a raw pointer; it stays valid because whichever of finishOpening() and
    // cancelOpening() takes it out of m_opening joins the thread before freeing it.
    auto opening = std::make_unique<Opening>();
    Opening *o = opening.get();
    o->generation = ++m_openings;
    o->statement = statement;
    o->rows = rows;
    o->ended = std::move(ended);
    m_opening = std::move(opening);
    o->thread = std::thread([this, o] {
        try {
            o->reachedEnd = readAhead(*o->statement, o->rows, o->read, &o->cancelled);
        } catch (...) {
            o->error = std::current_exception();
        }
        {
            const std::lock_guard lock(o->mutex);
            // done is set under the lock before notifying, so cancelOpening's wait cannot miss it.
            o->done = true;
        }
        o->doneChanged.notify_all();
        // The generation is copied so that the queued call never touches o, which cancelOpening()
        // may already have freed.
        const quint64 generation = o->generation;
        QMetaObject::invokeMethod(this, [this, generation] { finishOpening(generation); }, Qt::QueuedConnection);
    });
    // False: the outcome comes later, through ended.
    return false;
}

void Dataset::finishOpening(quint64 generation)
{
    if (!m_opening || m_opening->generation != generation)
        return;  // abandoned, or finished while the caller waited
    // Taking ownership first makes isOpening() false before start() and ended run; the thread has
    // already set done, so the join only waits for it to return.
    const std::unique_ptr<Opening> o = std::move(m_opening);
    o->thread.join();
    std::exception_ptr error = o->error;
    if (!error) {
        m_readAhead = std::move(o->read);
        m_cursorAtEnd = o->reachedEnd;
        // Errors from start() are passed to ended, not thrown, since the caller here is the event
        // loop.
        try {
            start(o->statement);
        } catch (...) {
            error = std::current_exception();
        }
    } else {
        // After a read error the cursor is closed and the dataset stays Inactive, as close() left
        // it.
        o->statement->closeCursor();
    }
    if (o->ended)
        o->ended(error);
}

void Dataset::cancelOpening()
{
    if (!m_opening)
        return;
    const std::unique_ptr<Opening> o = std::move(m_opening);
    // The flag stops readAhead() at its next check; cancelOperation() is for a fetch already under
    // way.
    o->cancelled = true;
    bool stopped = false;
    {
        // The engine stops only a call under way: until the thread is done, each try that found
        // it between two calls is made again.
        std::unique_lock lock(o->mutex);
        while (!o->done) {
            lock.unlock();
            // stopped records whether any cancel took effect, so that clearCancel() is called only
            // then; the 2 ms wait bounds how often it is tried.
            stopped = m_connection->cancelOperation() || stopped;
            lock.lock();
            o->doneChanged.wait_for(lock, std::chrono::milliseconds(2), [&o] { return o->done; });
        }
    }
    o->thread.join();
    // The statement never became the dataset's cursor, so it is closed here and the dataset's
    // state is left as it was.
    o->statement->closeCursor();
    if (stopped)
        m_connection->clearCancel();
}

void Dataset::close()
{
    cancelOpening();
    if (!isActive())
        return;
    if (m_cursor) {
        m_cursor->closeCursor();
        m_cursor = nullptr;
    }
    m_readAhead.clear();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_appendedTail = 0;
    m_postedKeys.clear();
    m_oldRow = Row();
    // Blocks are freed only after m_rows and m_oldRow are cleared, because row data points into
    // them without a copy.
    m_blocks.clear();
    m_blockFree = nullptr;
    m_blockLeft = 0;
    m_current = -1;
    // With m_allFetched set, fetchMore() does nothing on a closed dataset; unbound fields make
    // rawValue() and cell() return empty.
    m_allFetched = true;
    for (const auto &field : m_fields)
        field->setColumnIndex(-1);
    setState(DatasetState::Inactive);
    emit rowsReset();
    emit afterClose(this);
}

QByteArray Dataset::storeFetched(const char *message)
{
    const size_t size = size_t(m_layout.packedSize(message));
    // A row that does not fit the rest of the current block starts a new block, and the old
    // block's remainder stays unused. The block sizes are 16, 32, 64 and 128 KiB, then 256 KiB for
    // each later block, or the row's own size when that is larger.
    if (size > m_blockLeft) {
        // Small first, for the many selects of a few rows; left uninitialised, as rows fill it.
        const size_t block = std::max<size_t>(size, size_t(16 * 1024) << std::min<size_t>(m_blocks.size(), 4));
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(block));
        m_blockFree = m_blocks.back().get();
        m_blockLeft = block;
    }
    char *at = m_blockFree;
    m_layout.packInto(message, at);
    m_blockFree += size;
    m_blockLeft -= size;
    // The row refers to the block; a row that is changed later gets bytes of its own.
    return QByteArray::fromRawData(at, qsizetype(size));
}

int Dataset::fetchMore(int count)
{
    if (m_allFetched || !m_cursor)
        return 0;
    // Rows appended since the open stay last, as if every row had been fetched before them.
    const int first = int(m_rows.size()) - m_appendedTail;
    // New rows go before the appended tail. With 10 fetched rows and 2 appended, first is 10, and
    // the fetched rows take places 10, 11 and so on.
    int got = 0;
    while (got < count) {
        QByteArray readAhead;
        // Rows read ahead come before the cursor; a null array means the queue is empty.
        if (!m_readAhead.empty()) {
            readAhead = std::move(m_readAhead.front());
            m_readAhead.pop_front();
        }
        // Once nothing more can come, the tail and the posted keys are no longer needed: appended
        // rows are simply last.
        if (readAhead.isNull() && (m_cursorAtEnd || !m_cursor->fetch())) {
            m_allFetched = true;
            m_appendedTail = 0;
            m_postedKeys.clear();
            m_cursor->closeCursor();
            m_cursor = nullptr;
            break;
        }
        // The cursor can meet again a row this dataset posted since it opened (read committed,
        // walking an index); the row is shown once, where it already is.
        const char *message = readAhead.isNull() ? m_cursor->outputBuffer() : readAhead.constData();
        // A skipped row does not count toward count. The set is filled only when a key column
        // exists, so m_keyColumn is valid here.
        if (!m_postedKeys.isEmpty() && m_postedKeys.contains(m_layout.value(message, m_keyColumn).toLongLong()))
            continue;
        Row row;
        row.data = storeFetched(message);
        m_rows.insert(m_rows.begin() + first + got, std::move(row));
        ++got;
    }
    if (got > 0) {
        // Positions in the tail move down by the rows inserted: with first at 10, a current row at
        // 11 and 3 rows fetched, the current row becomes 14.
        if (m_current >= first)
            m_current += got;
        if (m_rowBeforeInsert >= first)
            m_rowBeforeInsert += got;
        emit rowsInserted(first, first + got - 1);
    }
    return got;
}

void Dataset::eraseRow(int index)
{
    // An index at or past size minus tail lies in the appended tail, which then shrinks by one.
    if (index >= int(m_rows.size()) - m_appendedTail)
        --m_appendedTail;
    m_rows.erase(m_rows.begin() + index);
}

void Dataset::fetchAll()
{
    // Reads 4096 rows a step until fetchMore() reaches the end and sets m_allFetched.
    while (!m_allFetched)
        fetchMore(4096);
}

int Dataset::recordCount()
{
    fetchAll();
    return int(m_rows.size());
}

bool Dataset::ensureFetched(int row)
{
    // Appended rows come after every row still to fetch.
    while (row >= int(m_rows.size()) - m_appendedTail && !m_allFetched)
        fetchMore(std::max(1, row + 1 - (int(m_rows.size()) - m_appendedTail)));
    return row < int(m_rows.size());
}

void Dataset::scrolled()
{
    emit afterScroll(this);
}

void Dataset::checkBrowseMode()
{
    // Navigation calls this before it moves; a post that throws leaves the edited row current.
    if (isEditing())
        post();
}

void Dataset::first()
{
    requireActive();
    checkBrowseMode();
    // first() never fetches, and it sets bof even when row 0 was already current.
    m_bof = true;
    m_eof = m_rows.empty();
    if (!m_rows.empty() && m_current != 0) {
        m_current = 0;
        scrolled();
    }
}

void Dataset::last()
{
    requireActive();
    checkBrowseMode();
    // Every row is fetched first, so the final row really is the last one; appended rows are last
    // once the tail is cleared.
    fetchAll();
    m_eof = true;
    m_bof = m_rows.empty();
    const int target = int(m_rows.size()) - 1;
    if (target >= 0 && m_current != target) {
        m_current = target;
        scrolled();
    }
}

void Dataset::next()
{
    requireActive();
    checkBrowseMode();
    // On an empty dataset there is no current row, and next() only sets eof.
    if (m_current >= 0 && ensureFetched(m_current + 1)) {
        ++m_current;
        m_bof = false;
        m_eof = false;
        scrolled();
    } else {
        m_eof = true;
    }
}

void Dataset::prior()
{
    requireActive();
    checkBrowseMode();
    // prior() never fetches.
    if (m_current > 0) {
        --m_current;
        m_bof = false;
        m_eof = false;
        scrolled();
    } else {
        m_bof = true;
    }
}

void Dataset::moveTo(int row)
{
    requireActive();
    // An out-of-range row or the current one returns before any post, so pending edits stay
    // unposted.
    if (row < 0 || !ensureFetched(row) || row == m_current)
        return;
    checkBrowseMode();
    m_current = row;
    m_bof = row == 0;
    m_eof = false;
    scrolled();
}

bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    requireActive();
    checkBrowseMode();
    const Field *field = fieldByName(fieldName);
    // Scans one row at a time, fetching as it goes; the match is reached through moveTo(), which
    // finds nothing left to post.
    for (int i = 0; ensureFetched(i); ++i) {
        if (sameValue(field->valueAt(i), field->normalized(value))) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

void Dataset::append()
{
    requireActive();
    checkBrowseMode();
    // An insert has no old values; the row current before it is kept for cancel() to go back to.
    m_oldRow = Row();
    m_rowBeforeInsert = m_current;
    Row row;
    // The new row's initial contents are whatever the layout's new buffer holds.
    row.data = m_layout.pack(m_layout.newBuffer());
    m_rows.push_back(std::move(row));
    // The new row goes last without reading every row before it.
    if (!m_allFetched)
        ++m_appendedTail;
    m_current = int(m_rows.size()) - 1;
    m_bof = false;
    m_eof = true;
    emit rowsInserted(m_current, m_current);
    setState(DatasetState::Insert);
    emit afterInsert(this);
    scrolled();
}

void Dataset::edit()
{
    requireActive();
    if (isEditing())
        return;
    if (m_rows.empty()) {
        append();
        return;
    }
    // The copy restores the row on cancel() and feeds OLD_ parameters when the update is written.
    m_oldRow = currentRowData();
    setState(DatasetState::Edit);
    emit afterEdit(this);
}

void Dataset::setFieldValue(Field *field, const QVariant &value)
{
    if (!isEditing())
        throw fb::Error(QStringLiteral("%1: kayıt düzenleme ya da ekleme durumunda değil.").arg(objectName()));
    const int column = field->columnIndex();
    // Rows are stored packed: the row is unpacked into a full message, changed and packed again
    // into bytes of its own, no longer in a block.
    Row &row = currentRowData();
    QByteArray message = m_layout.unpacked(row.data);
    if (m_layout.column(column).kind == fb::ValueKind::Blob) {
        const bool null = !value.isValid() || value.isNull();
        // Blob contents are kept in the row and marked changed; the message holds only null or an
        // empty blob id, and bindRow() sends the contents when the row is written.
        row.blobs.insert(column, null ? QByteArray() : value.toByteArray());
        row.changedBlobs.insert(column);
        if (null)
            m_layout.setNull(message.data(), column);
        else
            m_layout.setBlobId(message.data(), column, ISC_QUAD {});
    } else {
        m_layout.setValue(message.data(), column, value, field->fieldName());
    }
    row.data = m_layout.pack(message.constData());
    emit rowChanged(m_current);
    emit fieldChanged(field);
}

QVariant Dataset::rawValue(int rowIndex, const Field *field) const
{
    const int column = field->columnIndex();
    // An unbound field or a row out of range gives an invalid QVariant.
    if (column < 0 || rowIndex < 0 || rowIndex >= int(m_rows.size()))
        return {};
    return columnValue(m_rows.at(size_t(rowIndex)), column);
}

fb::MessageLayout::Cell Dataset::cell(int rowIndex, const Field *field) const
{
    const int column = field->columnIndex();
    if (column < 0 || rowIndex < 0 || rowIndex >= int(m_rows.size()))
        return {};
    return m_layout.packedCell(m_rows[size_t(rowIndex)].data, column);
}

QVariant Dataset::columnValue(const Row &row, int column) const
{
    if (m_layout.column(column).kind != fb::ValueKind::Blob)
        return m_layout.packedValue(row.data, column);
    // Blob contents are read on first access and cached in the row; a cached null array stands for
    // a blob set to NULL.
    const auto cached = row.blobs.constFind(column);
    if (cached != row.blobs.constEnd())
        return cached->isNull() ? QVariant() : QVariant(*cached);
    if (m_layout.packedIsNull(row.data, column))
        return {};
    const QByteArray bytes = m_connection->readBlob(m_layout.packedBlobId(row.data, column));
    // An empty blob is still a value, not NULL.
    row.blobs.insert(column, bytes.isNull() ? QByteArray("") : bytes);
    return row.blobs.value(column);
}

void Dataset::post()
{
    requireActive();
    if (!isEditing())
        return;
    emit beforePost(this);
    // The row is taken after beforePost, so its handlers may still set fields. A missing required
    // value throws and leaves the dataset editing.
    Row &row = currentRowData();
    const bool inserting = m_state == DatasetState::Insert;
    if (inserting)
        prepareNewRowForPost(row);
    for (const auto &field : m_fields) {
        if (field->isRequired() && field->isNull())
            throw fb::Error(QStringLiteral("\"%1\" alanına bir değer girilmeli.").arg(field->fieldName()));
    }
    // On failure the exception propagates, and the state and m_oldRow are kept, so cancel() still
    // restores the row.
    if (inserting)
        withLockRetry([&] { applyInsert(row); });
    else
        withLockRetry([&] { applyUpdate(m_oldRow, row); });
    m_oldRow = Row();
    setState(DatasetState::Browse);
    // The server fills values of its own (defaults, triggers, totals); show them.
    rereadRow(row);
    // Keys are remembered only while rows remain to fetch, so that fetchMore() can skip the
    // cursor's copy of this row.
    if (!m_allFetched && m_keyColumn >= 0)
        m_postedKeys.insert(columnValue(row, m_keyColumn).toLongLong());
    // Assigned blob contents are now on the server, so they no longer count as changed.
    row.changedBlobs.clear();
    emit rowChanged(m_current);
    emit afterPost(this);
    if (inserting)
        emit currentKeyChanged();
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (m_state == DatasetState::Insert) {
        const int removed = m_current;
        const int before = m_rowBeforeInsert;
        eraseRow(removed);
        // Goes back to the row current before append(), clamped to the remaining rows; an empty
        // dataset has no current row.
        m_current = m_rows.empty() ? -1 : std::clamp(before, 0, int(m_rows.size()) - 1);
        m_oldRow = Row();
        setState(DatasetState::Browse);
        emit rowsRemoved(removed, removed);
        emit afterCancel(this);
        scrolled();
        return;
    }
    // An edit is undone by restoring the copy made in edit().
    currentRowData() = m_oldRow;
    m_oldRow = Row();
    setState(DatasetState::Browse);
    emit rowChanged(m_current);
    emit afterCancel(this);
}

void Dataset::remove()
{
    requireActive();
    // Removing an unposted new row just discards it, without a server call.
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (m_rows.empty())
        throw fb::Error(QStringLiteral("%1: boş bir veri kümesinde silme yapılamaz.").arg(objectName()));
    // A pending edit is discarded, not posted, before the delete.
    if (m_state == DatasetState::Edit)
        cancel();
    withLockRetry([&] { applyDelete(currentRowData()); });
    const int removed = m_current;
    eraseRow(removed);
    emit rowsRemoved(removed, removed);
    // Fetching one more row keeps the current index in place when more rows exist.
    ensureFetched(removed);
    m_current = m_rows.empty() ? -1 : std::min(removed, int(m_rows.size()) - 1);
    emit afterDelete(this);
    scrolled();
}

void Dataset::refresh()
{
    requireActive();
    checkBrowseMode();
    if (m_current >= 0) {
        Row &row = currentRowData();
        // Cached blobs are dropped so that they are read again; a row the server no longer has is
        // removed, as in remove(), but without a write.
        row.blobs.clear();
        if (!rereadRow(row)) {
            const int removed = m_current;
            eraseRow(removed);
            emit rowsRemoved(removed, removed);
            ensureFetched(removed);
            m_current = m_rows.empty() ? -1 : std::min(removed, int(m_rows.size()) - 1);
        } else {
            emit rowChanged(m_current);
        }
    }
    emit afterRefresh(this);
}

void Dataset::bindRow(fb::Statement &statement, const Row &row, const Row *oldRow) const
{
    // Each parameter name is matched to a column. An OLD_ name with no column of its own binds the
    // rest of the name from oldRow, or from row when there is no old row.
    const QStringList &names = statement.parameterNames();
    const QByteArray message = m_layout.unpacked(row.data);
    const QByteArray oldMessage = oldRow && !oldRow->data.isEmpty() ? m_layout.unpacked(oldRow->data) : message;
    for (int i = 0; i < names.size(); ++i) {
        QString name = names.at(i);
        const Row *source = &row;
        const QByteArray *sourceMessage = &message;
        int column = columnOf(name);
        if (column < 0 && name.startsWith(QStringLiteral("OLD_"))) {
            name = name.mid(4);
            column = columnOf(name);
            if (oldRow && !oldRow->data.isEmpty()) {
                source = oldRow;
                sourceMessage = &oldMessage;
            }
        }
        if (column < 0)
            throw fb::Error(QStringLiteral("%1: \"%2\" parametresine karşılık gelen alan yok.").arg(objectName(), names.at(i)));
        // Assigned blob contents are sent as data, and unchanged blobs reuse their stored id;
        // every other pairing goes through copyValue().
        if (m_layout.column(column).kind == fb::ValueKind::Blob && statement.input().column(i).kind == fb::ValueKind::Blob) {
            if (source->changedBlobs.contains(column)) {
                const QByteArray bytes = source->blobs.value(column);
                statement.setParameter(i, bytes.isNull() ? QVariant() : QVariant(bytes));
            } else if (m_layout.isNull(sourceMessage->constData(), column)) {
                statement.setParameter(i, QVariant());
            } else {
                statement.input().setBlobId(statement.inputBuffer(), i, m_layout.blobId(sourceMessage->constData(), column));
            }
            continue;
        }
        fb::MessageLayout::copyValue(m_layout, sourceMessage->constData(), column, statement.input(),
                                     statement.inputBuffer(), i);
    }
}

void Dataset::copyOutput(const fb::Statement &statement, Row &row) const
{
    const fb::MessageLayout &out = statement.output();
    QByteArray message = m_layout.unpacked(row.data);
    for (int i = 0; i < out.count(); ++i) {
        // Output columns that the dataset lacks are ignored. Cached blob contents are dropped
        // unless they were assigned and not yet written, so the next read loads the server's
        // value.
        const int column = columnOf(out.column(i).name);
        if (column < 0)
            continue;
        fb::MessageLayout::copyValue(out, statement.outputBuffer(), i, m_layout, message.data(), column);
        if (!row.changedBlobs.contains(column))
            row.blobs.remove(column);
    }
    row.data = m_layout.pack(message.constData());
}

bool Dataset::reread(fb::Statement &statement, Row &row) const
{
    bindRow(statement, row, nullptr);
    statement.open();
    // Only the first row fetched is used.
    const bool found = statement.fetch();
    if (found)
        copyOutput(statement, row);
    statement.closeCursor();
    return found;
}

fb::Statement &Dataset::cachedStatement(std::unique_ptr<fb::Statement> &slot, const QString &sql) const
{
    // The statement is prepared again when its text differs; the reference returned holds until
    // the slot is replaced.
    if (!slot || slot->sql() != sql)
        slot = std::make_unique<fb::Statement>(m_connection, sql);
    return *slot;
}

}
