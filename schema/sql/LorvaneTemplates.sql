-- The export templates. Placeholders are words between percent signs, replaced line by line by the
-- HTML export; %Auxiliary%, %EntryRow%, %Comments% and %Entryfiles% stand alone on their lines, the
-- others sit inside a line. The comments text that replaces %Comments% closes the span opened before
-- it. Only the two HTML_EXPORT_ rows are read; the BACKUP_ rows keep the earlier page layout, whose
-- only difference is two empty paragraphs in place of the two line breaks above the table.

INSERT INTO Templates (ID, Text) VALUES ('HTML_EXPORT_BODY',
'<html>
<head>
<title>Entries exported by Lorvane</title>
</head>
<body bgcolor="%BackColor%" topmargin="20" leftmargin="20">
<script language="javascript">
function ToggleDiv(posting, action)
{
  var expand = document.getElementById(posting + "_expand");
  var collapse = document.getElementById(posting + "_collapse");
  var post = document.getElementById(posting);
  if (post.style.display == "block")
    post.style.display = "none";
  else
    post.style.display = "block";
  if (expand.style.display == "block")
  {
    expand.style.display = "none";
    collapse.style.display = "block";
  }
  else
  {
    expand.style.display = "block";
    collapse.style.display = "none";
  }
}
function ToggleAll(action)
{
  var opposite = (action == "block") ? "none" : "block";
  document.getElementById("divShowAll").style.display = opposite;
  document.getElementById("divHideAll").style.display = action;
  var divs = document.getElementsByTagName("div");
  for (var i = 0; i < divs.length; i++)
  {
    var id = divs[i].id;
    if (id.indexOf("Entry_") >= 0 && id.indexOf("_expand") < 0 && id.indexOf("_collapse") < 0)
    {
      divs[i].style.display = action;
      document.getElementById(id + "_expand").style.display = opposite;
      document.getElementById(id + "_collapse").style.display = action;
    }
  }
}
</script>
%Auxiliary%
<div id="divShowAll" style="display:block;" align="left"><a href="javascript:ToggleAll(''block'')"><img alt="Expand all" src="%HTMLName%_files\PlusSign.gif" hspace="5" style="" border="0" width="9" height="9"><b>Expand all</b></a></div>
<div id="divHideAll" style="display:none;" align="left"><a href="javascript:ToggleAll(''none'');"><img alt="Collapse all" src="%HTMLName%_files\MinusSign.gif" hspace="5" style="" border="0" width="9" height="9"><b>Collapse all</b></a></div>
<br>
<br>
<table border="0" cellpadding="0" cellspacing="0" style="border-collapse: collapse" bordercolor="#111111" id="AutoNumber1">
%EntryRow%
</table>
<p>&nbsp;</p>
</body>
</html>');
GO

INSERT INTO Templates (ID, Text) VALUES ('HTML_EXPORT_ENTRY_ROW',
'<tr>
<td width="100%">
<div id="%Entry_%_expand" style="display:block;" align="left"><a href="javascript:ToggleDiv(''%Entry_%'', ''block'')"><img src="%HTMLName%_files\PlusSign.gif" hspace="5" style="" border="0" width="9" height="9">%EntryTitle%</a></div>
<div id="%Entry_%_collapse" style="display:none;" align="left"><a href="javascript:ToggleDiv(''%Entry_%'', ''none'')"><img src="%HTMLName%_files\MinusSign.gif" hspace="5" style="" border="0" width="9" height="9">%EntryTitle%</a></div>
<blockquote>
<blockquote>
<div id="%Entry_%" style="display:none; width:1000">
<span style="margin-left:10px;padding:1px;width:100%">
<br>
%Comments%
<font size="2">Files in entry:</font>
<br>
<br>
%Entryfiles%
<br>
</div>
</blockquote>
</blockquote>
</td>
</tr>');
GO

INSERT INTO Templates (ID, Text) VALUES ('BACKUP_HTML_EXPORT_BODY',
'<html>
<head>
<title>Entries exported by Lorvane</title>
</head>
<body bgcolor="%BackColor%" topmargin="20" leftmargin="20">
<script language="javascript">
function ToggleDiv(posting, action)
{
  var expand = document.getElementById(posting + "_expand");
  var collapse = document.getElementById(posting + "_collapse");
  var post = document.getElementById(posting);
  if (post.style.display == "block")
    post.style.display = "none";
  else
    post.style.display = "block";
  if (expand.style.display == "block")
  {
    expand.style.display = "none";
    collapse.style.display = "block";
  }
  else
  {
    expand.style.display = "block";
    collapse.style.display = "none";
  }
}
function ToggleAll(action)
{
  var opposite = (action == "block") ? "none" : "block";
  document.getElementById("divShowAll").style.display = opposite;
  document.getElementById("divHideAll").style.display = action;
  var divs = document.getElementsByTagName("div");
  for (var i = 0; i < divs.length; i++)
  {
    var id = divs[i].id;
    if (id.indexOf("Entry_") >= 0 && id.indexOf("_expand") < 0 && id.indexOf("_collapse") < 0)
    {
      divs[i].style.display = action;
      document.getElementById(id + "_expand").style.display = opposite;
      document.getElementById(id + "_collapse").style.display = action;
    }
  }
}
</script>
%Auxiliary%
<div id="divShowAll" style="display:block;" align="left"><a href="javascript:ToggleAll(''block'')"><img alt="Expand all" src="%HTMLName%_files\PlusSign.gif" hspace="5" style="" border="0" width="9" height="9"><b>Expand all</b></a></div>
<div id="divHideAll" style="display:none;" align="left"><a href="javascript:ToggleAll(''none'');"><img alt="Collapse all" src="%HTMLName%_files\MinusSign.gif" hspace="5" style="" border="0" width="9" height="9"><b>Collapse all</b></a></div>
<p></p>
<p></p>
<table border="0" cellpadding="0" cellspacing="0" style="border-collapse: collapse" bordercolor="#111111" id="AutoNumber1">
%EntryRow%
</table>
<p>&nbsp;</p>
</body>
</html>');
GO

INSERT INTO Templates (ID, Text) VALUES ('BACKUP_HTML_EXPORT_ENTRY_ROW',
'<tr>
<td width="100%">
<div id="%Entry_%_expand" style="display:block;" align="left"><a href="javascript:ToggleDiv(''%Entry_%'', ''block'')"><img src="%HTMLName%_files\PlusSign.gif" hspace="5" style="" border="0" width="9" height="9">%EntryTitle%</a></div>
<div id="%Entry_%_collapse" style="display:none;" align="left"><a href="javascript:ToggleDiv(''%Entry_%'', ''none'')"><img src="%HTMLName%_files\MinusSign.gif" hspace="5" style="" border="0" width="9" height="9">%EntryTitle%</a></div>
<blockquote>
<blockquote>
<div id="%Entry_%" style="display:none; width:1000">
<span style="margin-left:10px;padding:1px;width:100%">
<br>
%Comments%
<font size="2">Files in entry:</font>
<br>
<br>
%Entryfiles%
<br>
</div>
</blockquote>
</blockquote>
</td>
</tr>');
GO
