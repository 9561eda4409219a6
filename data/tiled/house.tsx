<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="house" tilewidth="16" tileheight="16" tilecount="256" columns="8">
 <image source="house.png" trans="ff00ff" width="128" height="512"/>
 <tile id="1">
  <properties>
   <property name="name" value="wood floor"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="name" value="wood floor knot"/>
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="name" value="stone floor"/>
  </properties>
 </tile>
 <tile id="4">
  <properties>
   <property name="name" value="door mat"/>
  </properties>
 </tile>
 <tile id="5">
  <properties>
   <property name="name" value="floor wall shadow"/>
  </properties>
 </tile>
 <tile id="6">
  <properties>
   <property name="name" value="black"/>
  </properties>
 </tile>
 <tile id="7">
  <properties>
   <property name="name" value="stairs down"/>
  </properties>
 </tile>
 <tile id="8">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="fire"/>
  </properties>
  <animation>
   <frame tileid="8" duration="300"/>
   <frame tileid="9" duration="300"/>
  </animation>
 </tile>
 <tile id="9">
  <properties>
   <property name="name" value="fire 2"/>
  </properties>
 </tile>
 <tile id="10">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="candle stand"/>
  </properties>
  <animation>
   <frame tileid="10" duration="300"/>
   <frame tileid="11" duration="300"/>
  </animation>
 </tile>
 <tile id="11">
  <properties>
   <property name="name" value="candle stand 2"/>
  </properties>
 </tile>
 <tile id="12">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="wall clock"/>
  </properties>
  <animation>
   <frame tileid="12" duration="300"/>
   <frame tileid="13" duration="300"/>
  </animation>
 </tile>
 <tile id="13">
  <properties>
   <property name="name" value="wall clock 2"/>
  </properties>
 </tile>
 <tile id="16">
  <properties>
   <property name="name" value="rug tl"/>
  </properties>
 </tile>
 <tile id="17">
  <properties>
   <property name="name" value="rug t"/>
  </properties>
 </tile>
 <tile id="18">
  <properties>
   <property name="name" value="rug tr"/>
  </properties>
 </tile>
 <tile id="19">
  <properties>
   <property name="name" value="rug l"/>
  </properties>
 </tile>
 <tile id="20">
  <properties>
   <property name="name" value="rug centre"/>
  </properties>
 </tile>
 <tile id="21">
  <properties>
   <property name="name" value="rug r"/>
  </properties>
 </tile>
 <tile id="22">
  <properties>
   <property name="name" value="rug bl"/>
  </properties>
 </tile>
 <tile id="23">
  <properties>
   <property name="name" value="rug b"/>
  </properties>
 </tile>
 <tile id="24">
  <properties>
   <property name="name" value="rug br"/>
  </properties>
 </tile>
 <tile id="25">
  <properties>
   <property name="name" value="wall top"/>
  </properties>
 </tile>
 <tile id="26">
  <properties>
   <property name="name" value="back wall"/>
  </properties>
 </tile>
 <tile id="27">
  <properties>
   <property name="name" value="back wall window"/>
  </properties>
 </tile>
 <tile id="28">
  <properties>
   <property name="name" value="back wall painting"/>
  </properties>
 </tile>
 <tile id="29">
  <properties>
   <property name="name" value="wainscot"/>
  </properties>
 </tile>
 <tile id="30">
  <properties>
   <property name="name" value="back wall plates"/>
  </properties>
 </tile>
 <tile id="31">
  <properties>
   <property name="name" value="back wall doorway"/>
  </properties>
 </tile>
 <tile id="32">
  <properties>
   <property name="name" value="mantel left"/>
  </properties>
 </tile>
 <tile id="33">
  <properties>
   <property name="name" value="chimney breast"/>
  </properties>
 </tile>
 <tile id="34">
  <properties>
   <property name="name" value="mantel right"/>
  </properties>
 </tile>
 <tile id="35">
  <properties>
   <property name="name" value="hearth left"/>
  </properties>
 </tile>
 <tile id="36">
  <properties>
   <property name="name" value="hearth right"/>
  </properties>
 </tile>
 <tile id="37">
  <properties>
   <property name="name" value="firewood"/>
  </properties>
 </tile>
 <tile id="38">
  <properties>
   <property name="name" value="bookshelf top"/>
  </properties>
 </tile>
 <tile id="39">
  <properties>
   <property name="name" value="bookshelf bottom"/>
  </properties>
 </tile>
 <tile id="40">
  <properties>
   <property name="name" value="table left"/>
  </properties>
 </tile>
 <tile id="41">
  <properties>
   <property name="name" value="table right"/>
  </properties>
 </tile>
 <tile id="42">
  <properties>
   <property name="name" value="round table"/>
  </properties>
 </tile>
 <tile id="43">
  <properties>
   <property name="name" value="chair facing down"/>
  </properties>
 </tile>
 <tile id="44">
  <properties>
   <property name="name" value="chair facing up"/>
  </properties>
 </tile>
 <tile id="45">
  <properties>
   <property name="name" value="chair facing right"/>
  </properties>
 </tile>
 <tile id="46">
  <properties>
   <property name="name" value="chair facing left"/>
  </properties>
 </tile>
 <tile id="47">
  <properties>
   <property name="name" value="stool"/>
  </properties>
 </tile>
 <tile id="48">
  <properties>
   <property name="name" value="bed head"/>
  </properties>
 </tile>
 <tile id="49">
  <properties>
   <property name="name" value="bed foot"/>
  </properties>
 </tile>
 <tile id="50">
  <properties>
   <property name="name" value="chest of drawers"/>
  </properties>
 </tile>
 <tile id="51">
  <properties>
   <property name="name" value="wardrobe top"/>
  </properties>
 </tile>
 <tile id="52">
  <properties>
   <property name="name" value="wardrobe bottom"/>
  </properties>
 </tile>
 <tile id="53">
  <properties>
   <property name="name" value="clay pots"/>
  </properties>
 </tile>
 <tile id="54">
  <properties>
   <property name="name" value="barrel"/>
  </properties>
 </tile>
 <tile id="55">
  <properties>
   <property name="name" value="crate"/>
  </properties>
 </tile>
 <tile id="56">
  <properties>
   <property name="name" value="potted plant"/>
  </properties>
 </tile>
 <tile id="57">
  <properties>
   <property name="name" value="tall plant"/>
  </properties>
 </tile>
 <tile id="58">
  <properties>
   <property name="name" value="vase of flowers"/>
  </properties>
 </tile>
 <tile id="59">
  <properties>
   <property name="name" value="chest"/>
  </properties>
 </tile>
 <tile id="60">
  <properties>
   <property name="name" value="flour sack"/>
  </properties>
 </tile>
 <tile id="61">
  <properties>
   <property name="name" value="kitchen counter"/>
  </properties>
 </tile>
 <tile id="62">
  <properties>
   <property name="name" value="counter basin"/>
  </properties>
 </tile>
 <tile id="63">
  <properties>
   <property name="name" value="cooking stove"/>
  </properties>
 </tile>
 <tile id="64">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="ceiling beam"/>
  </properties>
 </tile>
 <tile id="65">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="hanging lamp"/>
  </properties>
 </tile>
 <tile id="248">
  <properties>
   <property name="name" value="dusty floor"/>
  </properties>
 </tile>
 <tile id="249">
  <properties>
   <property name="name" value="footprints down"/>
  </properties>
 </tile>
 <tile id="250">
  <properties>
   <property name="name" value="footprints left"/>
  </properties>
 </tile>
 <tile id="251">
  <properties>
   <property name="name" value="footprints up"/>
  </properties>
 </tile>
 <tile id="252">
  <properties>
   <property name="name" value="footprints right"/>
  </properties>
 </tile>
</tileset>
