-- Quenmoor tables on PostgreSQL.
-- Statements end with a semicolon at the end of a line. Running the file again changes nothing.

-- One row per applicant, keyed by the ID-card number he registered with.
CREATE TABLE IF NOT EXISTS "考生" (
    "身份证号码" VARCHAR(50) NOT NULL PRIMARY KEY,
    "登录密码" VARCHAR(255) NULL,
    "姓名" VARCHAR(100) NULL,
    "性别" VARCHAR(100) NULL,
    "民族" VARCHAR(100) NULL,
    "婚否" VARCHAR(100) NULL,
    "政治面貌" VARCHAR(100) NULL,
    "出生日期" VARCHAR(100) NULL,
    "手机号码" VARCHAR(100) NULL,
    "EMail" VARCHAR(200) NULL,
    "户口所在地" VARCHAR(200) NULL,
    "照片" BYTEA NULL,
    "应聘岗位" VARCHAR(100) NULL,
    "试卷语言" VARCHAR(100) NULL,
    "毕业院校" VARCHAR(200) NULL,
    "毕业时间" VARCHAR(100) NULL,
    "毕业证号" VARCHAR(100) NULL,
    "教育类别" VARCHAR(100) NULL,
    "学历" VARCHAR(100) NULL,
    "学位" VARCHAR(100) NULL,
    "专业" VARCHAR(100) NULL,
    "方向" VARCHAR(100) NULL,
    "外语水平" VARCHAR(100) NULL,
    "计算机水平" VARCHAR(100) NULL,
    "蒙语水平" VARCHAR(100) NULL,
    "专业技术资格取得时间" VARCHAR(100) NULL,
    "所服务基层项目" VARCHAR(100) NULL,
    "是否为退役大学生士兵" VARCHAR(100) NULL,
    "执业资格" VARCHAR(100) NULL,
    "工作年限" VARCHAR(100) NULL,
    "爱好特长" VARCHAR(1000) NULL,
    "何年何月至何年何月11" VARCHAR(100) NULL,
    "何年何月至何年何月12" VARCHAR(100) NULL,
    "何年何月至何年何月13" VARCHAR(100) NULL,
    "何年何月至何年何月14" VARCHAR(100) NULL,
    "何年何月至何年何月15" VARCHAR(100) NULL,
    "在何地上学1" VARCHAR(100) NULL,
    "在何地上学2" VARCHAR(100) NULL,
    "在何地上学3" VARCHAR(100) NULL,
    "在何地上学4" VARCHAR(100) NULL,
    "在何地上学5" VARCHAR(100) NULL,
    "证明人11" VARCHAR(100) NULL,
    "证明人12" VARCHAR(100) NULL,
    "证明人13" VARCHAR(100) NULL,
    "证明人14" VARCHAR(100) NULL,
    "证明人15" VARCHAR(100) NULL,
    "何年何月至何年何月21" VARCHAR(100) NULL,
    "何年何月至何年何月22" VARCHAR(100) NULL,
    "何年何月至何年何月23" VARCHAR(100) NULL,
    "何年何月至何年何月24" VARCHAR(100) NULL,
    "何年何月至何年何月25" VARCHAR(100) NULL,
    "在何地工作1" VARCHAR(100) NULL,
    "在何地工作2" VARCHAR(100) NULL,
    "在何地工作3" VARCHAR(100) NULL,
    "在何地工作4" VARCHAR(100) NULL,
    "在何地工作5" VARCHAR(100) NULL,
    "担任职务1" VARCHAR(100) NULL,
    "担任职务2" VARCHAR(100) NULL,
    "担任职务3" VARCHAR(100) NULL,
    "担任职务4" VARCHAR(100) NULL,
    "担任职务5" VARCHAR(100) NULL,
    "证明人21" VARCHAR(100) NULL,
    "证明人22" VARCHAR(100) NULL,
    "证明人23" VARCHAR(100) NULL,
    "证明人24" VARCHAR(100) NULL,
    "证明人25" VARCHAR(100) NULL,
    "奖惩情况" TEXT NULL,
    "审核" BOOLEAN NULL DEFAULT FALSE,
    "通过" BOOLEAN NULL DEFAULT FALSE,
    "理由" VARCHAR(1000) NULL,
    "打印" BOOLEAN NULL DEFAULT FALSE,
    "考场编号" INTEGER NULL,
    "座位号" INTEGER NULL
);

-- SQL Server's default collation takes ID-card numbers that differ only in
-- the case of a letter or in trailing blanks for the same number; here this
-- index makes them collide as well, so one person holds one account.
CREATE UNIQUE INDEX IF NOT EXISTS "考生_身份证号码_同号" ON "考生" (upper(rtrim("身份证号码")));

-- Examination parameters: 考试日期, 考试时间, 考试状态. The name is not a key.
CREATE TABLE IF NOT EXISTS "参数" (
    "名称" VARCHAR(50) NULL,
    "值" VARCHAR(200) NULL
);

-- Entries of the drop-down lists: 字段 is the column a list stands for, 编号 orders its entries.
CREATE TABLE IF NOT EXISTS "词典" (
    "字段" VARCHAR(50) NOT NULL,
    "值" VARCHAR(100) NULL,
    "编号" INTEGER NOT NULL
);

-- Examination rooms; 考生.考场编号 refers to 编号.
CREATE TABLE IF NOT EXISTS "考场" (
    "编号" INTEGER NOT NULL PRIMARY KEY,
    "考场号" INTEGER NULL,
    "地点" VARCHAR(200) NULL
);
