<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="worldmap" tilewidth="16" tileheight="16" tilecount="256" columns="8">
 <image source="worldmap.png" trans="ff00ff" width="128" height="512"/>
 <tile id="1">
  <properties>
   <property name="name" value="grassland"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="name" value="grassland flowers"/>
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="name" value="forest"/>
  </properties>
 </tile>
 <tile id="4">
  <properties>
   <property name="name" value="dense forest"/>
  </properties>
 </tile>
 <tile id="5">
  <properties>
   <property name="name" value="hills"/>
  </properties>
 </tile>
 <tile id="6">
  <properties>
   <property name="name" value="mountain"/>
  </properties>
 </tile>
 <tile id="7">
  <properties>
   <property name="name" value="snowy peak"/>
  </properties>
 </tile>
 <tile id="8">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="ocean"/>
  </properties>
  <animation>
   <frame tileid="8" duration="300"/>
   <frame tileid="9" duration="300"/>
  </animation>
 </tile>
 <tile id="9">
  <properties>
   <property name="name" value="ocean 2"/>
  </properties>
 </tile>
 <tile id="10">
  <properties>
   <property name="name" value="coast land n"/>
  </properties>
 </tile>
 <tile id="11">
  <properties>
   <property name="name" value="coast land s"/>
  </properties>
 </tile>
 <tile id="12">
  <properties>
   <property name="name" value="coast land w"/>
  </properties>
 </tile>
 <tile id="13">
  <properties>
   <property name="name" value="coast land e"/>
  </properties>
 </tile>
 <tile id="14">
  <properties>
   <property name="name" value="coast outer nw"/>
  </properties>
 </tile>
 <tile id="15">
  <properties>
   <property name="name" value="coast outer ne"/>
  </properties>
 </tile>
 <tile id="16">
  <properties>
   <property name="name" value="coast outer sw"/>
  </properties>
 </tile>
 <tile id="17">
  <properties>
   <property name="name" value="coast outer se"/>
  </properties>
 </tile>
 <tile id="18">
  <properties>
   <property name="name" value="coast inner nw"/>
  </properties>
 </tile>
 <tile id="19">
  <properties>
   <property name="name" value="coast inner ne"/>
  </properties>
 </tile>
 <tile id="20">
  <properties>
   <property name="name" value="coast inner sw"/>
  </properties>
 </tile>
 <tile id="21">
  <properties>
   <property name="name" value="coast inner se"/>
  </properties>
 </tile>
 <tile id="22">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="river north south"/>
  </properties>
  <animation>
   <frame tileid="22" duration="300"/>
   <frame tileid="23" duration="300"/>
  </animation>
 </tile>
 <tile id="23">
  <properties>
   <property name="name" value="river north south 2"/>
  </properties>
 </tile>
 <tile id="24">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="river east west"/>
  </properties>
  <animation>
   <frame tileid="24" duration="300"/>
   <frame tileid="25" duration="300"/>
  </animation>
 </tile>
 <tile id="25">
  <properties>
   <property name="name" value="river east west 2"/>
  </properties>
 </tile>
 <tile id="26">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="river bend ne"/>
  </properties>
  <animation>
   <frame tileid="26" duration="300"/>
   <frame tileid="27" duration="300"/>
  </animation>
 </tile>
 <tile id="27">
  <properties>
   <property name="name" value="river bend ne 2"/>
  </properties>
 </tile>
 <tile id="28">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="river bend nw"/>
  </properties>
  <animation>
   <frame tileid="28" duration="300"/>
   <frame tileid="29" duration="300"/>
  </animation>
 </tile>
 <tile id="29">
  <properties>
   <property name="name" value="river bend nw 2"/>
  </properties>
 </tile>
 <tile id="30">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="river bend se"/>
  </properties>
  <animation>
   <frame tileid="30" duration="300"/>
   <frame tileid="31" duration="300"/>
  </animation>
 </tile>
 <tile id="31">
  <properties>
   <property name="name" value="river bend se 2"/>
  </properties>
 </tile>
 <tile id="32">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="river bend sw"/>
  </properties>
  <animation>
   <frame tileid="32" duration="300"/>
   <frame tileid="33" duration="300"/>
  </animation>
 </tile>
 <tile id="33">
  <properties>
   <property name="name" value="river bend sw 2"/>
  </properties>
 </tile>
 <tile id="34">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="ocean rocks"/>
  </properties>
  <animation>
   <frame tileid="34" duration="300"/>
   <frame tileid="35" duration="300"/>
  </animation>
 </tile>
 <tile id="35">
  <properties>
   <property name="name" value="ocean rocks 2"/>
  </properties>
 </tile>
 <tile id="36">
  <properties>
   <property name="name" value="desert"/>
  </properties>
 </tile>
 <tile id="37">
  <properties>
   <property name="name" value="dunes"/>
  </properties>
 </tile>
 <tile id="38">
  <properties>
   <property name="name" value="snowfield"/>
  </properties>
 </tile>
 <tile id="39">
  <properties>
   <property name="name" value="snowy pines"/>
  </properties>
 </tile>
 <tile id="40">
  <properties>
   <property name="name" value="road north south"/>
  </properties>
 </tile>
 <tile id="41">
  <properties>
   <property name="name" value="road east west"/>
  </properties>
 </tile>
 <tile id="42">
  <properties>
   <property name="name" value="road bend ne"/>
  </properties>
 </tile>
 <tile id="43">
  <properties>
   <property name="name" value="road bend nw"/>
  </properties>
 </tile>
 <tile id="44">
  <properties>
   <property name="name" value="road bend se"/>
  </properties>
 </tile>
 <tile id="45">
  <properties>
   <property name="name" value="road bend sw"/>
  </properties>
 </tile>
 <tile id="46">
  <properties>
   <property name="name" value="crossroads"/>
  </properties>
 </tile>
 <tile id="47">
  <properties>
   <property name="name" value="bridge east west"/>
  </properties>
 </tile>
 <tile id="48">
  <properties>
   <property name="name" value="bridge north south"/>
  </properties>
 </tile>
 <tile id="49">
  <properties>
   <property name="name" value="road t no north"/>
  </properties>
 </tile>
 <tile id="50">
  <properties>
   <property name="name" value="road t no south"/>
  </properties>
 </tile>
 <tile id="51">
  <properties>
   <property name="name" value="road t no west"/>
  </properties>
 </tile>
 <tile id="52">
  <properties>
   <property name="name" value="road t no east"/>
  </properties>
 </tile>
 <tile id="53">
  <properties>
   <property name="name" value="swamp"/>
  </properties>
 </tile>
 <tile id="54">
  <properties>
   <property name="name" value="cactus"/>
  </properties>
 </tile>
 <tile id="55">
  <properties>
   <property name="name" value="oasis"/>
  </properties>
 </tile>
 <tile id="56">
  <properties>
   <property name="name" value="town"/>
  </properties>
 </tile>
 <tile id="57">
  <properties>
   <property name="name" value="village hut"/>
  </properties>
 </tile>
 <tile id="58">
  <properties>
   <property name="name" value="cave mouth"/>
  </properties>
 </tile>
 <tile id="59">
  <properties>
   <property name="name" value="castle"/>
  </properties>
 </tile>
 <tile id="60">
  <properties>
   <property name="name" value="sacred grove"/>
  </properties>
 </tile>
 <tile id="61">
  <properties>
   <property name="name" value="ruined tower"/>
  </properties>
 </tile>
 <tile id="62">
  <properties>
   <property name="name" value="farm fields"/>
  </properties>
 </tile>
 <tile id="63">
  <properties>
   <property name="name" value="standing stones"/>
  </properties>
 </tile>
 <tile id="248">
  <properties>
   <property name="name" value="trail snow"/>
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
