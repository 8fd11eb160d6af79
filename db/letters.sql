/* What came back from a balance confirmation letter: one row per account and balance date.
   DURUM 0 no answer, 1 agreed, 2 not agreed; KARSI_BAKIYE is the counterparty's figure when
   they did not agree, signed as our balances are (positive: they owe us). Who recorded the
   answer and when are written by the database, from the user the client named at login.
   No foreign key to CARI: another program sharing the book may delete accounts outright. */
CREATE TABLE MUTABAKAT_CEVAP (
    CARI_ID      INTEGER NOT NULL,
    TARIH        DATE NOT NULL,
    DURUM        SMALLINT DEFAULT 0 NOT NULL,
    KARSI_BAKIYE DOUBLE PRECISION,
    ACIKLAMA     VARCHAR(200),
    KULLANICI_ID SMALLINT,
    KAYIT_ZAMANI TIMESTAMP,
    CONSTRAINT PK_MUTABAKAT_CEVAP PRIMARY KEY (CARI_ID, TARIH),
    CONSTRAINT CK_MUTABAKAT_DURUM CHECK (DURUM IN (0, 1, 2))
);

/* An account's details CARI has no column for; CARI's columns are shared with other programs. */
CREATE TABLE CARI_EK (
    CARI_ID INTEGER NOT NULL,
    EPOSTA  VARCHAR(100),
    CONSTRAINT PK_CARI_EK PRIMARY KEY (CARI_ID)
);

SET TERM ^ ;

CREATE TRIGGER MUTABAKAT_CEVAP_BIU FOR MUTABAKAT_CEVAP ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
BEGIN
    NEW.KULLANICI_ID = RDB$GET_CONTEXT('USER_SESSION', 'VELKORA_KULLANICI_ID');
    NEW.KAYIT_ZAMANI = CAST('NOW' AS TIMESTAMP);
END^

SET TERM ; ^

GRANT SELECT, INSERT, UPDATE, DELETE ON MUTABAKAT_CEVAP TO ROLE VELKORA_KULLANICI;
GRANT SELECT, INSERT, UPDATE, DELETE ON CARI_EK TO ROLE VELKORA_KULLANICI;
