#pragma once

#include <QPointer>
#include <QString>

namespace db {
class Dataset;
class Query;
}

// Program-wide state shared by the windows.
extern int UnsavedChanges;
extern QString CurrentUserId;
extern int LastSavedSN;
extern QString ScratchText1;
extern QString ScratchText2;
extern QString ScratchText3;
extern QString ScratchText4;
extern QString ScratchText5;
extern QString ScratchText6;
extern QString ScratchText7;
extern QPointer<db::Query> ListReportQuery;

// Moves the dataset to the first row whose SN equals sn; stays put when none does.
void LocateBySN(int sn, db::Dataset *dataset);

// Back to the state of a program that has just started.
void ResetProgramState();
