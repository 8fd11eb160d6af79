#include "Degiskenler.h"

#include <db/dataset.h>
#include <db/field.h>
#include <db/query.h>

int UnsavedChanges = 0;
QString CurrentUserId;
int LastSavedSN = 0;
QString ScratchText1;
QString ScratchText2;
QString ScratchText3;
QString ScratchText4;
QString ScratchText5;
QString ScratchText6;
QString ScratchText7;
QPointer<db::Query> ListReportQuery;

void LocateBySN(int sn, db::Dataset *dataset)
{
    // SN is the row key, so the current row, when it carries it, is the only one; a saved
    // voucher usually is, and a large account is then not read through.
    const db::Field *field = dataset->isActive() ? dataset->findField(QStringLiteral("SN")) : nullptr;
    if (field && !dataset->isEditing() && !field->isNull() && field->asInteger() == sn)
        return;
    dataset->locate(QStringLiteral("SN"), sn);
}

void ResetProgramState()
{
    UnsavedChanges = 0;
    CurrentUserId.clear();
    LastSavedSN = 0;
    for (QString *text : {&ScratchText1, &ScratchText2, &ScratchText3, &ScratchText4, &ScratchText5, &ScratchText6,
                          &ScratchText7})
        text->clear();
    ListReportQuery = nullptr;
}
