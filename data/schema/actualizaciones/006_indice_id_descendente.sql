-- The installations' list opens on the newest: the last keys are found through a
-- descending index on ID instead of sorting every key. Early databases lack it; one
-- that got it by hand keeps it.

SET TERM ^ ;

EXECUTE BLOCK
AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                    WHERE RDB$INDEX_NAME = 'IX_INSTALACION_ID_DESC')) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX IX_INSTALACION_ID_DESC ON INSTALACION (ID)';
END^

SET TERM ; ^
