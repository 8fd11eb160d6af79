/* Who changed a voucher and who deleted it, kept by the database so that every client is covered.
   The user is the one the client named for its attachment at login
   (RDB$SET_CONTEXT('USER_SESSION', 'VELKORA_KULLANICI_ID', id)); a client that names nobody
   leaves the columns as they are. The time is the local time, as the columns hold it:
   "13.12.2026 14:05:09". Marking a voucher deleted (AKTIFLIK 1 -> 2) fills the S_ columns; a
   change of any voucher column fills the D_ columns; the entry columns are never touched. */
SET TERM ^ ;

CREATE OR ALTER TRIGGER CARI_HAREKET_BU_AUDIT FOR CARI_HAREKET ACTIVE BEFORE UPDATE POSITION 1
AS
DECLARE KIM VARCHAR(20);
DECLARE SIMDI TIMESTAMP;
DECLARE ZAMAN VARCHAR(20);
BEGIN
    KIM = RDB$GET_CONTEXT('USER_SESSION', 'VELKORA_KULLANICI_ID');
    IF (KIM IS NULL) THEN
        EXIT;
    SIMDI = CAST('NOW' AS TIMESTAMP);
    ZAMAN = LPAD(EXTRACT(DAY FROM SIMDI), 2, '0') || '.' || LPAD(EXTRACT(MONTH FROM SIMDI), 2, '0') || '.'
            || EXTRACT(YEAR FROM SIMDI) || ' ' || LPAD(EXTRACT(HOUR FROM SIMDI), 2, '0') || ':'
            || LPAD(EXTRACT(MINUTE FROM SIMDI), 2, '0') || ':'
            || LPAD(CAST(TRUNC(EXTRACT(SECOND FROM SIMDI)) AS INTEGER), 2, '0');
    IF (OLD.AKTIFLIK = 1 AND NEW.AKTIFLIK = 2) THEN
    BEGIN
        NEW.S_KULLANICI_ID = KIM;
        NEW.S_KULLANICI_TARIH = ZAMAN;
    END
    IF (OLD.CARI_ID IS DISTINCT FROM NEW.CARI_ID OR OLD.BORC IS DISTINCT FROM NEW.BORC
        OR OLD.ALACAK IS DISTINCT FROM NEW.ALACAK OR OLD.TURU_ID IS DISTINCT FROM NEW.TURU_ID
        OR OLD.ACIKLAMA IS DISTINCT FROM NEW.ACIKLAMA OR OLD.TARIH IS DISTINCT FROM NEW.TARIH
        OR OLD.FIS_NO IS DISTINCT FROM NEW.FIS_NO OR OLD.ISLEM_TIPI IS DISTINCT FROM NEW.ISLEM_TIPI) THEN
    BEGIN
        NEW.D_KULLANICI_ID = KIM;
        NEW.D_KULLANICI_TARIH = ZAMAN;
    END
END^

SET TERM ; ^
