-- The two roles of a Quenmoor deployment on SQL Server, with what each may do
-- on the tables of this database:
--   quenmoor_office  the personnel office and quenmoor-admin: reads and writes
--                    every table (review, rooms and seats, lists, parameters)
--   quenmoor_client  the applicants' client: reads the four tables, registers
--                    an account, writes the form, the photo and the printed
--                    flag; may reset a review but never make one, and never
--                    writes a room or a seat.
-- Database roles: a deployment's users are made members
-- (ALTER ROLE [quenmoor_client] ADD MEMBER [exam_client]).
-- Run by the owner of the tables. Running it again changes nothing; it first
-- takes back whatever else the two roles were given on these tables.
-- Statements end with a semicolon at the end of a line.

IF DATABASE_PRINCIPAL_ID(N'quenmoor_office') IS NULL CREATE ROLE [quenmoor_office];
IF DATABASE_PRINCIPAL_ID(N'quenmoor_client') IS NULL CREATE ROLE [quenmoor_client];

REVOKE ALL ON [考生] FROM [quenmoor_office], [quenmoor_client];
REVOKE ALL ON [参数] FROM [quenmoor_office], [quenmoor_client];
REVOKE ALL ON [词典] FROM [quenmoor_office], [quenmoor_client];
REVOKE ALL ON [考场] FROM [quenmoor_office], [quenmoor_client];

GRANT SELECT, INSERT, UPDATE, DELETE ON [考生] TO [quenmoor_office];
GRANT SELECT, INSERT, UPDATE, DELETE ON [参数] TO [quenmoor_office];
GRANT SELECT, INSERT, UPDATE, DELETE ON [词典] TO [quenmoor_office];
GRANT SELECT, INSERT, UPDATE, DELETE ON [考场] TO [quenmoor_office];

GRANT SELECT ON [考生] TO [quenmoor_client];
GRANT SELECT ON [参数] TO [quenmoor_client];
GRANT SELECT ON [词典] TO [quenmoor_client];
GRANT SELECT ON [考场] TO [quenmoor_client];
-- SQL Server grants INSERT only for whole tables: the trigger below holds a
-- registration to the number and the password.
GRANT INSERT ON [考生] TO [quenmoor_client];
-- Submission writes every form column, the photo and the four review columns;
-- a login replaces a password stored as typed by its hash; printing sets 打印.
-- 考场编号 and 座位号 are the office's alone.
GRANT UPDATE ([身份证号码], [登录密码], [姓名], [性别], [民族], [婚否], [政治面貌], [出生日期], [手机号码], [EMail], [户口所在地], [照片],
    [应聘岗位], [试卷语言], [毕业院校], [毕业时间], [毕业证号], [教育类别], [学历], [学位], [专业], [方向], [外语水平], [计算机水平], [蒙语水平],
    [专业技术资格取得时间], [所服务基层项目], [是否为退役大学生士兵], [执业资格], [工作年限], [爱好特长],
    [何年何月至何年何月11], [何年何月至何年何月12], [何年何月至何年何月13], [何年何月至何年何月14], [何年何月至何年何月15],
    [在何地上学1], [在何地上学2], [在何地上学3], [在何地上学4], [在何地上学5],
    [证明人11], [证明人12], [证明人13], [证明人14], [证明人15],
    [何年何月至何年何月21], [何年何月至何年何月22], [何年何月至何年何月23], [何年何月至何年何月24], [何年何月至何年何月25],
    [在何地工作1], [在何地工作2], [在何地工作3], [在何地工作4], [在何地工作5],
    [担任职务1], [担任职务2], [担任职务3], [担任职务4], [担任职务5],
    [证明人21], [证明人22], [证明人23], [证明人24], [证明人25],
    [奖惩情况], [审核], [通过], [理由], [打印]) ON [考生] TO [quenmoor_client];

-- The client must be able to send an application back to "not reviewed"
-- (审核 and 通过 false, 理由 empty), so it holds UPDATE on those columns; this
-- trigger refuses any other value, and a new row with anything but the number,
-- the password and the defaults, from a user who may not assign seats.
-- Whoever may write 座位号 is the office (or the owner), and may review.
CREATE OR ALTER TRIGGER [quenmoor_review_guard] ON [考生] AFTER INSERT, UPDATE AS
BEGIN
    SET NOCOUNT ON
    IF HAS_PERMS_BY_NAME(QUOTENAME(OBJECT_SCHEMA_NAME(@@PROCID)) + N'.[考生]', N'OBJECT', N'UPDATE', N'座位号', N'COLUMN') = 1
        RETURN
    DECLARE @refused BIT = 0
    IF NOT EXISTS (SELECT 1 FROM deleted)
        SELECT @refused = 1 FROM inserted i
        -- A new row is unreviewed: false flags (a null reads as reviewed and
        -- accepted to the office's tools) and no reason.
        WHERE ISNULL(i.[审核], 1) <> 0 OR ISNULL(i.[通过], 1) <> 0 OR ISNULL(i.[理由], N'') <> N''
           OR ISNULL(i.[打印], 0) <> 0 OR i.[考场编号] IS NOT NULL OR i.[座位号] IS NOT NULL
    ELSE
        -- A row whose number the update changed has no old row to compare with.
        SELECT @refused = 1 FROM inserted i LEFT JOIN deleted d ON d.[身份证号码] = i.[身份证号码]
        WHERE (ISNULL(i.[审核], 1) <> 0 AND (d.[身份证号码] IS NULL OR ISNULL(CAST(i.[审核] AS INT), -1) <> ISNULL(CAST(d.[审核] AS INT), -1)))
           OR (ISNULL(i.[通过], 1) <> 0 AND (d.[身份证号码] IS NULL OR ISNULL(CAST(i.[通过] AS INT), -1) <> ISNULL(CAST(d.[通过] AS INT), -1)))
           OR (ISNULL(i.[理由], N'x') <> N'' AND (d.[身份证号码] IS NULL
               OR NOT ((i.[理由] IS NULL AND d.[理由] IS NULL) OR CAST(i.[理由] AS VARBINARY(MAX)) = CAST(d.[理由] AS VARBINARY(MAX)))))
    IF @refused = 1
    BEGIN
        ;THROW 50000, N'permission denied: only the personnel office reviews an application', 1
    END
    -- A row given another number gives up its room and seat, as a rejected
    -- one does: they were the office's for the number it had. (The trigger
    -- owns the table: its update needs no right of the user's.)
    IF EXISTS (SELECT 1 FROM deleted)
        UPDATE t SET t.[考场编号] = NULL, t.[座位号] = NULL
        FROM [考生] t JOIN inserted i ON t.[身份证号码] = i.[身份证号码]
        LEFT JOIN deleted d ON d.[身份证号码] = i.[身份证号码]
        WHERE d.[身份证号码] IS NULL AND (i.[考场编号] IS NOT NULL OR i.[座位号] IS NOT NULL)
END;
