-- The search dialog filters by sending date through IX_INSTALACION_FECHA.
-- Early databases lack it; one that got it by hand keeps it.

SET TERM ^ ;

EXECUTE BLOCK
AS
BEGIN
    IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                    WHERE RDB$INDEX_NAME = 'IX_INSTALACION_FECHA')) THEN
        EXECUTE STATEMENT 'CREATE INDEX IX_INSTALACION_FECHA ON INSTALACION (FECHA)';
END^

SET TERM ; ^
