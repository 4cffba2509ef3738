<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>关于 Kravona</source>
        <translation>About Kravona</translation>
    </message>
    <message>
        <source>Kravona 2.0 版</source>
        <translation>Kravona version 2.0</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CKeySettingsDlg</name>
    <message>
        <source>键盘设定</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>下落到底</source>
        <translation>Drop</translation>
    </message>
    <message>
        <source>逆时针转</source>
        <translation>Turn CCW</translation>
    </message>
    <message>
        <source>顺时针转</source>
        <translation>Turn CW</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>自动操作时立刻到位</source>
        <translation>Arrive at once (automatic play)</translation>
    </message>
    <message>
        <source>默认按键</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>%1 键同时设给了“%2”和“%3”，只有“%2”会起作用。</source>
        <translation>The %1 key is set for both “%2” and “%3”; only “%2” will work.</translation>
    </message>
    <message>
        <source>%1 键是菜单命令“%2”的快捷键，“%3”收不到它。</source>
        <translation>The %1 key is the shortcut of the menu command “%2”; “%3” will never get it.</translation>
    </message>
    <message>
        <source>仍然使用这些按键吗？</source>
        <translation>Keep these keys anyway?</translation>
    </message>
</context>
<context>
    <name>CKravonaApp</name>
    <message>
        <source>保存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>所有文件 (*.*)</source>
        <translation>All Files (*.*)</translation>
    </message>
    <message>
        <source>无法保存文件 %1：%2</source>
        <translation>Cannot save the file %1: %2</translation>
    </message>
    <message>
        <source>打开运行结果</source>
        <translation>Open Run Results</translation>
    </message>
    <message>
        <source>运行记录和调优日志 (*.jsonl);;所有文件 (*)</source>
        <translation>Run files and tuning logs (*.jsonl);;All files (*)</translation>
    </message>
</context>
<context>
    <name>CKravonaView</name>
    <message>
        <source>总行消除: %1</source>
        <translation>Cleared: %1</translation>
    </message>
    <message>
        <source>%1行消除: %2</source>
        <translation>%1-row: %2</translation>
    </message>
    <message>
        <source>上升行数: %1</source>
        <translation>Raised: %1</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>无标题</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>工具栏</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>局面已复制到剪贴板</source>
        <translation>Position copied to the clipboard</translation>
    </message>
</context>
<context>
    <name>COptionsDlg</name>
    <message>
        <source>不能禁止所有的方块形状！</source>
        <translation>You cannot turn off every piece shape!</translation>
    </message>
    <message>
        <source>保持底部高度不能大于总高度！</source>
        <translation>The rows kept at the bottom cannot be more than the height!</translation>
    </message>
    <message>
        <source>O形(方块)</source>
        <translation>O (square)</translation>
    </message>
    <message>
        <source>S形</source>
        <translation>S</translation>
    </message>
    <message>
        <source>Z形</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>I形(长条)</source>
        <translation>I (long)</translation>
    </message>
    <message>
        <source>L形</source>
        <translation>L</translation>
    </message>
    <message>
        <source>T形</source>
        <translation>T</translation>
    </message>
    <message>
        <source>J形</source>
        <translation>J</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>宽度(4-20)</source>
        <translation>Width (4-20)</translation>
    </message>
    <message>
        <source>高度(4-40)</source>
        <translation>Height (4-40)</translation>
    </message>
    <message>
        <source>游戏速度(1-9)</source>
        <translation>Game speed (1-9)</translation>
    </message>
    <message>
        <source>自动操作速度(1-9)</source>
        <translation>Auto speed (1-9)</translation>
    </message>
    <message>
        <source>方块形状选择</source>
        <translation>Piece shapes</translation>
    </message>
    <message>
        <source>缺省值</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>保持底部行数</source>
        <translation>Rows to keep</translation>
    </message>
    <message>
        <source>每行镂空数</source>
        <translation>Holes per row</translation>
    </message>
    <message>
        <source>无比快速操作时每隔多少块显示一次（0显示下落过程）</source>
        <translation>Extremely fast: show the board every N pieces (0: every move)</translation>
    </message>
    <message>
        <source>请键入一个整数。</source>
        <translation>Please enter an integer.</translation>
    </message>
    <message>
        <source>“请填入一个在%1和%2之间的整数。”</source>
        <translation>Please enter an integer between %1 and %2.</translation>
    </message>
</context>
<context>
    <name>CProgressDlg</name>
    <message>
        <source>正在自动操作</source>
        <translation>Playing automatically</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>神秘的信息种类1: %1
</source>
        <translation>Mysterious message of kind 1: %1
</translation>
    </message>
</context>
<context>
    <name>CandidatesPanel</name>
    <message>
        <source>转 %1，移 %2</source>
        <translation>turn %1, shift %2</translation>
    </message>
    <message>
        <source>候选走法</source>
        <translation>Candidates</translation>
    </message>
    <message>
        <source>权重文件的路径</source>
        <translation>path of a weights file</translation>
    </message>
    <message>
        <source>名次</source>
        <translation>Rank</translation>
    </message>
    <message>
        <source>第一块</source>
        <translation>First piece</translation>
    </message>
    <message>
        <source>第二块</source>
        <translation>Second piece</translation>
    </message>
    <message>
        <source>分数</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>消行</source>
        <translation>Rows cleared</translation>
    </message>
    <message>
        <source>算法</source>
        <translation>Evaluator</translation>
    </message>
    <message>
        <source>权重文件</source>
        <translation>Weights file</translation>
    </message>
    <message>
        <source>列出</source>
        <translation>List</translation>
    </message>
    <message>
        <source>游戏所用的算法</source>
        <translation>The game&apos;s evaluator</translation>
    </message>
    <message>
        <source>插件 F%1: %2</source>
        <translation>Plug-in F%1: %2</translation>
    </message>
    <message>
        <source>线性权重文件</source>
        <translation>Linear weights file</translation>
    </message>
    <message>
        <source>暂停游戏后，这里列出当前局面的候选走法。</source>
        <translation>Pause the game to list the candidate moves of its position here.</translation>
    </message>
    <message>
        <source>%1 ◀ 所走</source>
        <translation>%1 ◀ played</translation>
    </message>
    <message>
        <source>没有能让游戏继续的走法。</source>
        <translation>No move keeps the game going.</translation>
    </message>
    <message>
        <source>第一块和第二块：旋转码与列偏移；消行：第一块 + 第二块。</source>
        <translation>First and second piece: rotation code and column offset; rows cleared: first + second.</translation>
    </message>
    <message>
        <source>浏览...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>权重文件 (*.weights);;所有文件 (*)</source>
        <translation>Weights files (*.weights);;All files (*)</translation>
    </message>
</context>
<context>
    <name>ChartExport</name>
    <message>
        <source>%1 后面缺少它的值</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>--size 应为 宽x高，每边 100 到 %1 像素，而不是 %2</source>
        <translation>--size must be WIDTHxHEIGHT, each 100 to %1 pixels, not %2</translation>
    </message>
    <message>
        <source>不认识的选项 %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>用法: kravona --chart 文件 --out 输出.svg|输出.png [--size 宽x高] [--which 名称|all] [--log]</source>
        <translation>usage: kravona --chart FILE --out OUT.svg|OUT.png [--size WxH] [--which NAME|all] [--log]</translation>
    </message>
    <message>
        <source>--out 的文件名应以 .svg 或 .png 结尾：%1</source>
        <translation>--out must end in .svg or .png: %1</translation>
    </message>
    <message>
        <source>这个文件没有名为 %1 的图；它有：%2</source>
        <translation>this file has no chart named %1; it has: %2</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>cannot write %1: %2</translation>
    </message>
</context>
<context>
    <name>Command</name>
    <message>
        <source>观看一局(&amp;W)...	Ctrl+W</source>
        <translation>&amp;Watch a Game...	Ctrl+W</translation>
    </message>
    <message>
        <source>逐步重放自动操作的一局</source>
        <translation>Replay an automatic game</translation>
    </message>
    <message>
        <source>新游戏(&amp;N)	F2</source>
        <translation>&amp;New Game	F2</translation>
    </message>
    <message>
        <source>开始一局新游戏</source>
        <translation>Start a new game</translation>
    </message>
    <message>
        <source>新游戏</source>
        <translation>New Game</translation>
    </message>
    <message>
        <source>暂停/继续游戏(&amp;P)	Pause</source>
        <translation>&amp;Pause/Resume Game	Pause</translation>
    </message>
    <message>
        <source>暂停当前游戏或者恢复当前游戏</source>
        <translation>Pause or resume the game</translation>
    </message>
    <message>
        <source>结束游戏(&amp;E)</source>
        <translation>&amp;End Game</translation>
    </message>
    <message>
        <source>结束当前游戏</source>
        <translation>End the current game</translation>
    </message>
    <message>
        <source>增加一行	1</source>
        <translation>Add a Row	1</translation>
    </message>
    <message>
        <source>在底部增加一行</source>
        <translation>Add a row at the bottom</translation>
    </message>
    <message>
        <source>增加一行</source>
        <translation>Add a Row</translation>
    </message>
    <message>
        <source>消去一行	2</source>
        <translation>Remove a Row	2</translation>
    </message>
    <message>
        <source>在底部消去一行</source>
        <translation>Remove the bottom row</translation>
    </message>
    <message>
        <source>消去一行</source>
        <translation>Remove a Row</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>退出应用程序；提示保存文档</source>
        <translation>Quit; the settings are kept</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>自动操作生效(&amp;O)	F5</source>
        <translation>Aut&amp;omatic Play	F5</translation>
    </message>
    <message>
        <source>启动/关闭自动操作</source>
        <translation>Automatic player on or off</translation>
    </message>
    <message>
        <source>自动操作开关</source>
        <translation>Automatic Play On/Off</translation>
    </message>
    <message>
        <source>模拟手工	F6</source>
        <translation>Simulate Manual	F6</translation>
    </message>
    <message>
        <source>模拟手工操作</source>
        <translation>Steer pieces as a person would</translation>
    </message>
    <message>
        <source>模拟手工</source>
        <translation>Simulate Manual</translation>
    </message>
    <message>
        <source>总能到位	F7</source>
        <translation>Always Reach	F7</translation>
    </message>
    <message>
        <source>旋转或平移时不会被卡住</source>
        <translation>Never stuck turning or sliding</translation>
    </message>
    <message>
        <source>总能到位</source>
        <translation>Always Reach</translation>
    </message>
    <message>
        <source>无比快速	F8</source>
        <translation>Extremely Fast	F8</translation>
    </message>
    <message>
        <source>以最快的速度运行</source>
        <translation>Run as fast as possible</translation>
    </message>
    <message>
        <source>无比快速</source>
        <translation>Extremely Fast</translation>
    </message>
    <message>
        <source>使用标准算法进行自动操作</source>
        <translation>Play with the standard evaluator</translation>
    </message>
    <message>
        <source>使用网友Orvane提供的算法进行自动操作</source>
        <translation>Play with Orvane&apos;s evaluator</translation>
    </message>
    <message>
        <source>Orvane的倾向于消两行的算法</source>
        <translation>Orvane&apos;s, for double clears</translation>
    </message>
    <message>
        <source>设定按键(&amp;K)</source>
        <translation>Set &amp;Keys</translation>
    </message>
    <message>
        <source>设定键盘输入配置</source>
        <translation>Choose the keys of the game</translation>
    </message>
    <message>
        <source>游戏选项(&amp;O)</source>
        <translation>Game &amp;Options</translation>
    </message>
    <message>
        <source>设定宽度,高度,方块</source>
        <translation>Set width, height, pieces</translation>
    </message>
    <message>
        <source>关于 Kravona(&amp;A)...</source>
        <translation>&amp;About Kravona...</translation>
    </message>
    <message>
        <source>显示程序信息，版本号和版权</source>
        <translation>Version and copyright</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>游戏(&amp;G)</source>
        <translation>&amp;Game</translation>
    </message>
    <message>
        <source>自动操作(&amp;A)</source>
        <translation>&amp;Automatic</translation>
    </message>
    <message>
        <source>选项(&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>候选走法(&amp;C)	Ctrl+K</source>
        <translation>&amp;Candidates	Ctrl+K</translation>
    </message>
    <message>
        <source>列出暂停局面的最佳走法</source>
        <translation>Best moves of the paused game</translation>
    </message>
    <message>
        <source>复制局面(&amp;Y)	Ctrl+Shift+C</source>
        <translation>Cop&amp;y the Position	Ctrl+Shift+C</translation>
    </message>
    <message>
        <source>把局面作为命令行复制到剪贴板</source>
        <translation>Copy the position as a CLI plan</translation>
    </message>
    <message>
        <source>运行结果(&amp;R)...</source>
        <translation>Run &amp;Results...</translation>
    </message>
    <message>
        <source>打开运行记录或调优日志，画成图</source>
        <translation>Charts of a run file or a tuning log</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>%1 缺少它的值</source>
        <translation>%1 lacks its value</translation>
    </message>
    <message>
        <source>%1: %2 不是有效的值</source>
        <translation>%1: %2 is not a valid value</translation>
    </message>
    <message>
        <source>--watch 需要 --seed N 和 --evaluator LABEL</source>
        <translation>--watch needs --seed N and --evaluator LABEL</translation>
    </message>
    <message>
        <source>--snapshot 需要 --at P</source>
        <translation>--snapshot needs --at P</translation>
    </message>
    <message>
        <source>用法: kravona [选项] [文件]
会自动操作的方块游戏。

选项:
  -h, --help     显示本帮助并退出
  -v, --version  显示版本信息并退出
  --chart 文件 --out 输出.svg|输出.png [--size 宽x高] [--which 名称|all] [--log]
                 把竞技场的运行记录（或一次运行的各部分）或调优日志的图写入文件，
                 不需要显示器；名称: box cdf shares pairs（运行记录），score weights（调优日志）；
                 --log: 行数用对数刻度
  --watch 运行记录 --seed N --evaluator 标签 [--at P] [--snapshot 图片.png]
                 观看竞技场运行记录中的一局 (从第 P 步开始); 有 --snapshot 时
                 写出第 P 步的画面后退出, 不需要显示器

文件只作为文档名显示，程序不读也不写它的内容。
设置保存在 $XDG_CONFIG_HOME/Halverd Software/Kravona.conf 中（程序退出时写入）。
算法插件 (*.dll) 放在程序旁边的 PlugIn 文件夹中；那里没有插件时使用
$XDG_DATA_HOME/kravona/PlugIn；KRAVONA_PLUGIN_DIR 设为一个绝对路径时只用那个文件夹。
QT_QPA_PLATFORM 没有设置时使用 X11 (xcb)。
</source>
        <translation>Usage: kravona [OPTION] [FILE]
Falling-block puzzle game that can play itself.

Options:
  -h, --help     display this help and exit
  -v, --version  output version information and exit
  --chart FILE --out OUT.svg|OUT.png [--size WxH] [--which NAME|all] [--log]
                 write the charts of an arena run file (or the parts of one run) or of a
                 tuning log to a file, without a display; NAME: box cdf shares pairs
                 (run files), score weights (tuning logs); --log: lines on a logarithmic scale
  --watch RUN.jsonl --seed N --evaluator LABEL [--at P] [--snapshot PICTURE.png]
                 watch a game of an arena run file (from placement P); with --snapshot,
                 write the picture of placement P and exit, with no display needed

FILE is only shown as the document&apos;s name; the program neither reads nor writes it.
Settings are kept in $XDG_CONFIG_HOME/Halverd Software/Kravona.conf (written at exit).
Evaluator plug-ins (*.dll) go into the PlugIn folder beside the program; when it holds none,
$XDG_DATA_HOME/kravona/PlugIn is used; KRAVONA_PLUGIN_DIR set to an absolute folder replaces both.
Without QT_QPA_PLATFORM the program uses X11 (xcb).
</translation>
    </message>
</context>
<context>
    <name>Evaluators</name>
    <message>
        <source>标准算法</source>
        <translation>Standard Evaluator</translation>
    </message>
    <message>
        <source>Orvane算法</source>
        <translation>Orvane Evaluator</translation>
    </message>
    <message>
        <source>Orvane攻击算法</source>
        <translation>Orvane Attack Evaluator</translation>
    </message>
</context>
<context>
    <name>KeyCaptureEdit</name>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>LockIndicators</name>
    <message>
        <source>大写</source>
        <translation>CAP</translation>
    </message>
    <message>
        <source>数字</source>
        <translation>NUM</translation>
    </message>
    <message>
        <source>滚动</source>
        <translation>SCRL</translation>
    </message>
</context>
<context>
    <name>PluginNames</name>
    <message>
        <source>能消就消</source>
        <translation>Clear When Possible</translation>
    </message>
    <message>
        <source>严密填充</source>
        <translation>Fill Tightly</translation>
    </message>
    <message>
        <source>随时保持最低</source>
        <translation>Keep Lowest at All Times</translation>
    </message>
    <message>
        <source>线性评估</source>
        <translation>Linear Evaluator</translation>
    </message>
    <message>
        <source>(无权重)</source>
        <translation>(no weights)</translation>
    </message>
    <message>
        <source>(权重有误)</source>
        <translation>(bad weights)</translation>
    </message>
</context>
<context>
    <name>ResultsCharts</name>
    <message>
        <source>每局行数</source>
        <translation>Lines per Game</translation>
    </message>
    <message>
        <source>累积分布</source>
        <translation>Cumulative Distribution</translation>
    </message>
    <message>
        <source>结束方式</source>
        <translation>How Games Ended</translation>
    </message>
    <message>
        <source>配对差</source>
        <translation>Paired Differences</translation>
    </message>
    <message>
        <source>每代得分</source>
        <translation>Score per Generation</translation>
    </message>
    <message>
        <source>权重变化</source>
        <translation>Weights</translation>
    </message>
    <message>
        <source>每局消去的行数（对数刻度，0 画在 1 处）</source>
        <translation>lines per game (logarithmic; 0 drawn at 1)</translation>
    </message>
    <message>
        <source>每局消去的行数</source>
        <translation>lines per game</translation>
    </message>
    <message>
        <source>每局行数的分布：四分位、中位数、最小和最大；均值及其 95% 区间</source>
        <translation>Lines per game: quartiles, median, minimum and maximum; mean and its 95% interval</translation>
    </message>
    <message>
        <source>四分位与范围</source>
        <translation>quartiles and range</translation>
    </message>
    <message>
        <source>均值及其 95% 区间</source>
        <translation>mean and its 95% interval</translation>
    </message>
    <message>
        <source>最多消去这么多行的对局所占的比例</source>
        <translation>Share of games with at most so many lines</translation>
    </message>
    <message>
        <source>对局的比例</source>
        <translation>share of games</translation>
    </message>
    <message>
        <source>对局怎样结束</source>
        <translation>How the games ended</translation>
    </message>
    <message>
        <source>游戏结束</source>
        <translation>game over</translation>
    </message>
    <message>
        <source>达到放置上限</source>
        <translation>placement limit reached</translation>
    </message>
    <message>
        <source>按种子配对的行数差（前者减后者）及其 95% 区间</source>
        <translation>Paired by seed: lines of the first minus the second, with the 95% interval</translation>
    </message>
    <message>
        <source>%1 减 %2</source>
        <translation>%1 minus %2</translation>
    </message>
    <message>
        <source>每局行数之差</source>
        <translation>difference in lines per game</translation>
    </message>
    <message>
        <source>无差别</source>
        <translation>no difference</translation>
    </message>
    <message>
        <source>平均差及其 95% 区间</source>
        <translation>mean difference and its 95% interval</translation>
    </message>
    <message>
        <source>每一代的最好得分和平均得分</source>
        <translation>Best and mean score per generation</translation>
    </message>
    <message>
        <source>最好</source>
        <translation>best</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>mean</translation>
    </message>
    <message>
        <source>代</source>
        <translation>generation</translation>
    </message>
    <message>
        <source>每局平均消去的行数</source>
        <translation>mean lines per game</translation>
    </message>
    <message>
        <source>每一代之后的平均权重</source>
        <translation>Mean weights after each generation</translation>
    </message>
    <message>
        <source>权重</source>
        <translation>weight</translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>运行结果</source>
        <translation>Run Results</translation>
    </message>
    <message>
        <source>行数用对数刻度(&amp;L)</source>
        <translation>&amp;Logarithmic scale for lines</translation>
    </message>
    <message>
        <source>正在读取 %1 …</source>
        <translation>Reading %1 …</translation>
    </message>
    <message>
        <source>运行结果 - %1</source>
        <translation>Run Results - %1</translation>
    </message>
    <message numerus="yes">
        <source>%1：调优日志，%n 代</source>
        <translation>
            <numerusform>%1: tuning log, %n generation</numerusform>
            <numerusform>%1: tuning log, %n generations</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1：%n 个种子</source>
        <translation>
            <numerusform>%1: %n seed</numerusform>
            <numerusform>%1: %n seeds</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>，%n 位参赛者</source>
        <translation>
            <numerusform>, %n contestant</numerusform>
            <numerusform>, %n contestants</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>，共 %n 局</source>
        <translation>
            <numerusform>, %n game in all</numerusform>
            <numerusform>, %n games in all</numerusform>
        </translation>
    </message>
    <message>
        <source>。不完整：并非每位参赛者都下过的种子：%1</source>
        <translation>. Incomplete: seeds not played by every contestant: %1</translation>
    </message>
    <message>
        <source>按种子的对局</source>
        <translation>Games by Seed</translation>
    </message>
    <message numerus="yes">
        <source>（日志里有 %n 次运行，这里是最后一次）</source>
        <translation>
            <numerusform> (the log holds %n run; the last is shown)</numerusform>
            <numerusform> (the log holds %n runs; the last is shown)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RunResults</name>
    <message>
        <source>%1 不是竞技场的运行记录，也不是调优日志。</source>
        <translation>%1 is neither an arena run file nor a tuning log.</translation>
    </message>
    <message>
        <source>调优日志只能单独打开：%1</source>
        <translation>a tuning log is opened on its own: %1</translation>
    </message>
</context>
<context>
    <name>SeedTableModel</name>
    <message>
        <source>未下</source>
        <translation>not played</translation>
    </message>
    <message>
        <source>平局</source>
        <translation>tie</translation>
    </message>
    <message>
        <source>种子</source>
        <translation>Seed</translation>
    </message>
    <message>
        <source>胜者</source>
        <translation>Winner</translation>
    </message>
</context>
<context>
    <name>WatchSession</name>
    <message numerus="yes">
        <source>%1/%2 步, %n 行
种子 %3, %4</source>
        <translation>
            <numerusform>Placement %1 of %2, %n line
Seed %3, %4</numerusform>
            <numerusform>Placement %1 of %2, %n lines
Seed %3, %4</numerusform>
        </translation>
    </message>
    <message>
        <source>▶%1/秒 </source>
        <translation>▶%1/s </translation>
    </message>
    <message>
        <source>转到</source>
        <translation>Go To</translation>
    </message>
    <message>
        <source>转到第几步:</source>
        <translation>Go to placement:</translation>
    </message>
</context>
<context>
    <name>WatchDialog</name>
    <message>
        <source>观看一局</source>
        <translation>Watch a Game</translation>
    </message>
    <message>
        <source>竞技场的运行记录 (--jsonl, 或同一次运行的各部分文件)</source>
        <translation>An arena run file (--jsonl, or the shard files of one run)</translation>
    </message>
    <message>
        <source>文件, 多个用 ; 分开</source>
        <translation>file; several separated by ;</translation>
    </message>
    <message>
        <source>浏览...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>当前游戏选项</source>
        <translation>The current game options</translation>
    </message>
    <message>
        <source>种子:</source>
        <translation>Seed:</translation>
    </message>
    <message>
        <source>步数上限:</source>
        <translation>Placements at most:</translation>
    </message>
    <message>
        <source>%1 (插件, F%2)</source>
        <translation>%1 (plug-in, F%2)</translation>
    </message>
    <message>
        <source>%1 (内置, F%2)</source>
        <translation>%1 (built-in, F%2)</translation>
    </message>
    <message>
        <source>线性评估 (权重文件)</source>
        <translation>Linear evaluator (weights file)</translation>
    </message>
    <message>
        <source>算法:</source>
        <translation>Evaluator:</translation>
    </message>
    <message>
        <source>权重文件:</source>
        <translation>Weights file:</translation>
    </message>
    <message>
        <source>运行记录</source>
        <translation>Run file</translation>
    </message>
    <message>
        <source>运行记录 (*.jsonl);;所有文件 (*)</source>
        <translation>Run files (*.jsonl);;All files (*)</translation>
    </message>
    <message>
        <source>权重文件 (*.weights);;所有文件 (*)</source>
        <translation>Weights files (*.weights);;All files (*)</translation>
    </message>
    <message>
        <source>算法 %1 (%2), 种子 %3: %4 行, %5 步</source>
        <translation>evaluator %1 (%2), seed %3: %4 lines, %5 placements</translation>
    </message>
    <message>
        <source>线性评估 %1</source>
        <translation>linear evaluator %1</translation>
    </message>
</context>
</TS>
