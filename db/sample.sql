-- Sample rows for a demo or a first deployment. Runs on SQLite, PostgreSQL and
-- SQL Server alike (double-quoted names); each row is added only when missing,
-- so running the file again changes nothing.

-- The ten drop-down lists of the application form.
INSERT INTO "词典" ("字段", "值", "编号") SELECT '性别', '男', 1 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '性别' AND "编号" = 1);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '性别', '女', 2 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '性别' AND "编号" = 2);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '民族', '汉族', 1 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '民族' AND "编号" = 1);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '民族', '蒙古族', 2 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '民族' AND "编号" = 2);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '民族', '回族', 3 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '民族' AND "编号" = 3);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '民族', '满族', 4 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '民族' AND "编号" = 4);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '民族', '达斡尔族', 5 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '民族' AND "编号" = 5);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '民族', '鄂温克族', 6 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '民族' AND "编号" = 6);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '民族', '鄂伦春族', 7 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '民族' AND "编号" = 7);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '民族', '其他', 8 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '民族' AND "编号" = 8);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '婚否', '未婚', 1 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '婚否' AND "编号" = 1);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '婚否', '已婚', 2 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '婚否' AND "编号" = 2);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '政治面貌', '中共党员', 1 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '政治面貌' AND "编号" = 1);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '政治面貌', '中共预备党员', 2 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '政治面貌' AND "编号" = 2);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '政治面貌', '共青团员', 3 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '政治面貌' AND "编号" = 3);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '政治面貌', '民主党派', 4 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '政治面貌' AND "编号" = 4);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '政治面貌', '群众', 5 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '政治面貌' AND "编号" = 5);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '应聘岗位', '综合管理岗', 1 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '应聘岗位' AND "编号" = 1);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '应聘岗位', '财务会计岗', 2 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '应聘岗位' AND "编号" = 2);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '应聘岗位', '计算机信息岗', 3 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '应聘岗位' AND "编号" = 3);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '应聘岗位', '文秘岗', 4 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '应聘岗位' AND "编号" = 4);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '试卷语言', '汉语', 1 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '试卷语言' AND "编号" = 1);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '试卷语言', '蒙古语', 2 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '试卷语言' AND "编号" = 2);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '教育类别', '全日制普通高校', 1 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '教育类别' AND "编号" = 1);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '教育类别', '成人高等教育', 2 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '教育类别' AND "编号" = 2);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '教育类别', '高等教育自学考试', 3 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '教育类别' AND "编号" = 3);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '教育类别', '其他', 4 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '教育类别' AND "编号" = 4);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '蒙语水平', '精通', 1 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '蒙语水平' AND "编号" = 1);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '蒙语水平', '熟练', 2 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '蒙语水平' AND "编号" = 2);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '蒙语水平', '一般', 3 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '蒙语水平' AND "编号" = 3);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '蒙语水平', '不会', 4 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '蒙语水平' AND "编号" = 4);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '所服务基层项目', '无', 1 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '所服务基层项目' AND "编号" = 1);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '所服务基层项目', '大学生村官', 2 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '所服务基层项目' AND "编号" = 2);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '所服务基层项目', '三支一扶', 3 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '所服务基层项目' AND "编号" = 3);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '所服务基层项目', '西部计划', 4 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '所服务基层项目' AND "编号" = 4);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '所服务基层项目', '特岗教师', 5 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '所服务基层项目' AND "编号" = 5);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '是否为退役大学生士兵', '否', 1 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '是否为退役大学生士兵' AND "编号" = 1);
INSERT INTO "词典" ("字段", "值", "编号") SELECT '是否为退役大学生士兵', '是', 2 WHERE NOT EXISTS (SELECT 1 FROM "词典" WHERE "字段" = '是否为退役大学生士兵' AND "编号" = 2);

-- The examination parameters; registration is open.
INSERT INTO "参数" ("名称", "值") SELECT '考试日期', '2027年3月20日' WHERE NOT EXISTS (SELECT 1 FROM "参数" WHERE "名称" = '考试日期');
INSERT INTO "参数" ("名称", "值") SELECT '考试时间', '上午9:00-11:30' WHERE NOT EXISTS (SELECT 1 FROM "参数" WHERE "名称" = '考试时间');
INSERT INTO "参数" ("名称", "值") SELECT '考试状态', '报名' WHERE NOT EXISTS (SELECT 1 FROM "参数" WHERE "名称" = '考试状态');

-- The printed ticket's texts: the organisation, the examination, the rules
-- (考试须知1, 考试须知2, ... in their number order) and the enquiry number.
INSERT INTO "参数" ("名称", "值") SELECT '招聘单位', '青湖市人力资源和社会保障局' WHERE NOT EXISTS (SELECT 1 FROM "参数" WHERE "名称" = '招聘单位');
INSERT INTO "参数" ("名称", "值") SELECT '考试名称', '2027年公开招聘工作人员笔试准考证' WHERE NOT EXISTS (SELECT 1 FROM "参数" WHERE "名称" = '考试名称');
INSERT INTO "参数" ("名称", "值") SELECT '考试须知1', '1. 考生须持本准考证和本人有效居民身份证，于考试开始前30分钟进入考场，对号入座，并将两证放在桌面右上角以备查验。' WHERE NOT EXISTS (SELECT 1 FROM "参数" WHERE "名称" = '考试须知1');
INSERT INTO "参数" ("名称", "值") SELECT '考试须知2', '2. 考试开始30分钟后，迟到考生不得进入考场；考试开始后60分钟内不得交卷离场。' WHERE NOT EXISTS (SELECT 1 FROM "参数" WHERE "名称" = '考试须知2');
INSERT INTO "参数" ("名称", "值") SELECT '考试须知3', '3. 考生只准携带黑色字迹的钢笔或签字笔、2B铅笔、橡皮进入考场，严禁携带手机等各类通讯工具和电子设备。' WHERE NOT EXISTS (SELECT 1 FROM "参数" WHERE "名称" = '考试须知3');
INSERT INTO "参数" ("名称", "值") SELECT '考试须知4', '4. 考生应在试卷和答题卡规定的位置准确填写姓名、准考证号等信息，不得做任何标记。' WHERE NOT EXISTS (SELECT 1 FROM "参数" WHERE "名称" = '考试须知4');
INSERT INTO "参数" ("名称", "值") SELECT '考试须知5', '5. 考生须服从监考人员的管理，遵守考场纪律；违纪违规者按有关规定处理。' WHERE NOT EXISTS (SELECT 1 FROM "参数" WHERE "名称" = '考试须知5');
INSERT INTO "参数" ("名称", "值") SELECT '考试须知6', '6. 请妥善保管本准考证，资格复审及面试时须再次出示。' WHERE NOT EXISTS (SELECT 1 FROM "参数" WHERE "名称" = '考试须知6');
INSERT INTO "参数" ("名称", "值") SELECT '咨询电话', '0471-1234567' WHERE NOT EXISTS (SELECT 1 FROM "参数" WHERE "名称" = '咨询电话');

-- A few examination rooms.
INSERT INTO "考场" ("编号", "考场号", "地点") SELECT 1, 1, '第一中学 教学楼一层101室' WHERE NOT EXISTS (SELECT 1 FROM "考场" WHERE "编号" = 1);
INSERT INTO "考场" ("编号", "考场号", "地点") SELECT 2, 2, '第一中学 教学楼一层102室' WHERE NOT EXISTS (SELECT 1 FROM "考场" WHERE "编号" = 2);
INSERT INTO "考场" ("编号", "考场号", "地点") SELECT 3, 3, '第一中学 教学楼二层201室' WHERE NOT EXISTS (SELECT 1 FROM "考场" WHERE "编号" = 3);
