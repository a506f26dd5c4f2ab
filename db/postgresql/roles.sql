-- The two roles of a Quenmoor deployment on PostgreSQL, with what each may do
-- on the tables of the schema they are run in:
--   quenmoor_office  the personnel office and quenmoor-admin: reads and writes
--                    every table (review, rooms and seats, lists, parameters)
--   quenmoor_client  the applicants' client: reads the four tables, registers
--                    an account, writes the form, the photo and the printed
--                    flag; may reset a review but never make one, and never
--                    writes a room or a seat.
-- Both are group roles without login: a deployment's logins are made members
-- (CREATE ROLE exam_client LOGIN PASSWORD '...' IN ROLE quenmoor_client).
-- Run by the owner of the tables. Running it again changes nothing; it first
-- takes back whatever else the two roles were given on these tables.
-- Statements end with a semicolon at the end of a line outside $$ quoting.

DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'quenmoor_office') THEN CREATE ROLE quenmoor_office NOLOGIN; END IF; END$$;
DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'quenmoor_client') THEN CREATE ROLE quenmoor_client NOLOGIN; END IF; END$$;
DO $$BEGIN EXECUTE format('GRANT USAGE ON SCHEMA %I TO quenmoor_office, quenmoor_client', current_schema()); END$$;

REVOKE ALL ON "考生", "参数", "词典", "考场" FROM quenmoor_office, quenmoor_client;

GRANT SELECT, INSERT, UPDATE, DELETE ON "考生", "参数", "词典", "考场" TO quenmoor_office;

GRANT SELECT ON "考生", "参数", "词典", "考场" TO quenmoor_client;
-- Registration writes the number and the password; the flags take their defaults.
GRANT INSERT ("身份证号码", "登录密码") ON "考生" TO quenmoor_client;
-- Submission writes every form column, the photo and the four review columns;
-- a login replaces a password stored as typed by its hash; printing sets 打印.
-- 考场编号 and 座位号 are the office's alone.
GRANT UPDATE ("身份证号码", "登录密码", "姓名", "性别", "民族", "婚否", "政治面貌", "出生日期", "手机号码", "EMail", "户口所在地", "照片",
    "应聘岗位", "试卷语言", "毕业院校", "毕业时间", "毕业证号", "教育类别", "学历", "学位", "专业", "方向", "外语水平", "计算机水平", "蒙语水平",
    "专业技术资格取得时间", "所服务基层项目", "是否为退役大学生士兵", "执业资格", "工作年限", "爱好特长",
    "何年何月至何年何月11", "何年何月至何年何月12", "何年何月至何年何月13", "何年何月至何年何月14", "何年何月至何年何月15",
    "在何地上学1", "在何地上学2", "在何地上学3", "在何地上学4", "在何地上学5",
    "证明人11", "证明人12", "证明人13", "证明人14", "证明人15",
    "何年何月至何年何月21", "何年何月至何年何月22", "何年何月至何年何月23", "何年何月至何年何月24", "何年何月至何年何月25",
    "在何地工作1", "在何地工作2", "在何地工作3", "在何地工作4", "在何地工作5",
    "担任职务1", "担任职务2", "担任职务3", "担任职务4", "担任职务5",
    "证明人21", "证明人22", "证明人23", "证明人24", "证明人25",
    "奖惩情况", "审核", "通过", "理由", "打印") ON "考生" TO quenmoor_client;

-- The client must be able to send an application back to "not reviewed"
-- (审核 and 通过 false, 理由 empty), so it holds UPDATE on those columns; this
-- trigger refuses any other value from a login that may not assign seats.
-- Whoever may write 座位号 is the office (or the owner), and may review.
CREATE OR REPLACE FUNCTION quenmoor_review_guard() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF has_column_privilege(TG_RELID, '座位号', 'UPDATE') THEN
        RETURN NEW;
    END IF;
    IF (NEW."审核" IS DISTINCT FROM OLD."审核" AND NEW."审核" IS DISTINCT FROM FALSE)
       OR (NEW."通过" IS DISTINCT FROM OLD."通过" AND NEW."通过" IS DISTINCT FROM FALSE)
       OR (NEW."理由" IS DISTINCT FROM OLD."理由" AND NEW."理由" IS DISTINCT FROM '')
       -- A row given another number must be sent back as well: an accepted
       -- row renamed to someone else's number would carry its approval and
       -- seat over to him. (The same number with blanks after it, or another
       -- case of its x, is no other number, as the unique index reads them.)
       OR (upper(rtrim(NEW."身份证号码")) IS DISTINCT FROM upper(rtrim(OLD."身份证号码"))
           AND (NEW."审核" IS DISTINCT FROM FALSE OR NEW."通过" IS DISTINCT FROM FALSE
                OR NEW."理由" IS DISTINCT FROM '')) THEN
        RAISE EXCEPTION 'permission denied: only the personnel office reviews an application'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    -- A row given another number gives up its room and seat, as a rejected
    -- one does: they were the office's for the number it had. (The same
    -- number with another case of its x, or blanks after it, is no other
    -- number, as the unique index reads numbers.)
    IF upper(rtrim(NEW."身份证号码")) IS DISTINCT FROM upper(rtrim(OLD."身份证号码")) THEN
        NEW."考场编号" := NULL;
        NEW."座位号" := NULL;
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS quenmoor_review_guard ON "考生";
CREATE TRIGGER quenmoor_review_guard BEFORE UPDATE ON "考生" FOR EACH ROW EXECUTE FUNCTION quenmoor_review_guard();
