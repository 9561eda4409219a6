<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="town" tilewidth="16" tileheight="16" tilecount="256" columns="8">
 <image source="town.png" trans="ff00ff" width="128" height="512"/>
 <tile id="1">
  <properties>
   <property name="name" value="grass"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="name" value="grass tufts"/>
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="name" value="grass flowers"/>
  </properties>
 </tile>
 <tile id="4">
  <properties>
   <property name="name" value="clover"/>
  </properties>
 </tile>
 <tile id="5">
  <properties>
   <property name="name" value="dirt path"/>
  </properties>
 </tile>
 <tile id="6">
  <properties>
   <property name="name" value="cobbles"/>
  </properties>
 </tile>
 <tile id="7">
  <properties>
   <property name="name" value="plaza"/>
  </properties>
 </tile>
 <tile id="8">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="water"/>
  </properties>
  <animation>
   <frame tileid="8" duration="300"/>
   <frame tileid="9" duration="300"/>
  </animation>
 </tile>
 <tile id="9">
  <properties>
   <property name="name" value="water 2"/>
  </properties>
 </tile>
 <tile id="10">
  <properties>
   <property name="name" value="shore land n"/>
  </properties>
 </tile>
 <tile id="11">
  <properties>
   <property name="name" value="shore land s"/>
  </properties>
 </tile>
 <tile id="12">
  <properties>
   <property name="name" value="shore land w"/>
  </properties>
 </tile>
 <tile id="13">
  <properties>
   <property name="name" value="shore land e"/>
  </properties>
 </tile>
 <tile id="14">
  <properties>
   <property name="name" value="shore outer nw"/>
  </properties>
 </tile>
 <tile id="15">
  <properties>
   <property name="name" value="shore outer ne"/>
  </properties>
 </tile>
 <tile id="16">
  <properties>
   <property name="name" value="shore outer sw"/>
  </properties>
 </tile>
 <tile id="17">
  <properties>
   <property name="name" value="shore outer se"/>
  </properties>
 </tile>
 <tile id="18">
  <properties>
   <property name="name" value="shore inner nw"/>
  </properties>
 </tile>
 <tile id="19">
  <properties>
   <property name="name" value="shore inner ne"/>
  </properties>
 </tile>
 <tile id="20">
  <properties>
   <property name="name" value="shore inner sw"/>
  </properties>
 </tile>
 <tile id="21">
  <properties>
   <property name="name" value="shore inner se"/>
  </properties>
 </tile>
 <tile id="22">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="lily pads"/>
  </properties>
  <animation>
   <frame tileid="22" duration="300"/>
   <frame tileid="23" duration="300"/>
  </animation>
 </tile>
 <tile id="23">
  <properties>
   <property name="name" value="lily pads 2"/>
  </properties>
 </tile>
 <tile id="24">
  <properties>
   <property name="name" value="path grass n"/>
  </properties>
 </tile>
 <tile id="25">
  <properties>
   <property name="name" value="path grass s"/>
  </properties>
 </tile>
 <tile id="26">
  <properties>
   <property name="name" value="path grass w"/>
  </properties>
 </tile>
 <tile id="27">
  <properties>
   <property name="name" value="path grass e"/>
  </properties>
 </tile>
 <tile id="28">
  <properties>
   <property name="name" value="path outer nw"/>
  </properties>
 </tile>
 <tile id="29">
  <properties>
   <property name="name" value="path outer ne"/>
  </properties>
 </tile>
 <tile id="30">
  <properties>
   <property name="name" value="path outer sw"/>
  </properties>
 </tile>
 <tile id="31">
  <properties>
   <property name="name" value="path outer se"/>
  </properties>
 </tile>
 <tile id="32">
  <properties>
   <property name="name" value="path inner nw"/>
  </properties>
 </tile>
 <tile id="33">
  <properties>
   <property name="name" value="path inner ne"/>
  </properties>
 </tile>
 <tile id="34">
  <properties>
   <property name="name" value="path inner sw"/>
  </properties>
 </tile>
 <tile id="35">
  <properties>
   <property name="name" value="path inner se"/>
  </properties>
 </tile>
 <tile id="36">
  <properties>
   <property name="name" value="sand"/>
  </properties>
 </tile>
 <tile id="37">
  <properties>
   <property name="name" value="stepping stones"/>
  </properties>
 </tile>
 <tile id="38">
  <properties>
   <property name="name" value="tall grass"/>
  </properties>
 </tile>
 <tile id="39">
  <properties>
   <property name="name" value="pebble path"/>
  </properties>
 </tile>
 <tile id="40">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="fountain tl"/>
  </properties>
  <animation>
   <frame tileid="40" duration="300"/>
   <frame tileid="41" duration="300"/>
  </animation>
 </tile>
 <tile id="41">
  <properties>
   <property name="name" value="fountain tl 2"/>
  </properties>
 </tile>
 <tile id="42">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="fountain tr"/>
  </properties>
  <animation>
   <frame tileid="42" duration="300"/>
   <frame tileid="43" duration="300"/>
  </animation>
 </tile>
 <tile id="43">
  <properties>
   <property name="name" value="fountain tr 2"/>
  </properties>
 </tile>
 <tile id="44">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="fountain bl"/>
  </properties>
  <animation>
   <frame tileid="44" duration="300"/>
   <frame tileid="45" duration="300"/>
  </animation>
 </tile>
 <tile id="45">
  <properties>
   <property name="name" value="fountain bl 2"/>
  </properties>
 </tile>
 <tile id="46">
  <properties>
   <property name="animated" type="bool" value="true"/>
   <property name="name" value="fountain br"/>
  </properties>
  <animation>
   <frame tileid="46" duration="300"/>
   <frame tileid="47" duration="300"/>
  </animation>
 </tile>
 <tile id="47">
  <properties>
   <property name="name" value="fountain br 2"/>
  </properties>
 </tile>
 <tile id="48">
  <properties>
   <property name="name" value="stone wall upper"/>
  </properties>
 </tile>
 <tile id="49">
  <properties>
   <property name="name" value="stone window"/>
  </properties>
 </tile>
 <tile id="50">
  <properties>
   <property name="name" value="stone door top"/>
  </properties>
 </tile>
 <tile id="51">
  <properties>
   <property name="name" value="stone wall lower"/>
  </properties>
 </tile>
 <tile id="52">
  <properties>
   <property name="name" value="stone window box"/>
  </properties>
 </tile>
 <tile id="53">
  <properties>
   <property name="name" value="stone door"/>
  </properties>
 </tile>
 <tile id="54">
  <properties>
   <property name="name" value="stone corner left"/>
  </properties>
 </tile>
 <tile id="55">
  <properties>
   <property name="name" value="stone corner right"/>
  </properties>
 </tile>
 <tile id="56">
  <properties>
   <property name="name" value="timber wall upper"/>
  </properties>
 </tile>
 <tile id="57">
  <properties>
   <property name="name" value="timber window"/>
  </properties>
 </tile>
 <tile id="58">
  <properties>
   <property name="name" value="timber door top"/>
  </properties>
 </tile>
 <tile id="59">
  <properties>
   <property name="name" value="timber wall lower"/>
  </properties>
 </tile>
 <tile id="60">
  <properties>
   <property name="name" value="timber window box"/>
  </properties>
 </tile>
 <tile id="61">
  <properties>
   <property name="name" value="timber door"/>
  </properties>
 </tile>
 <tile id="62">
  <properties>
   <property name="name" value="timber corner left"/>
  </properties>
 </tile>
 <tile id="63">
  <properties>
   <property name="name" value="timber corner right"/>
  </properties>
 </tile>
 <tile id="64">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="red ridge left"/>
  </properties>
 </tile>
 <tile id="65">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="red ridge"/>
  </properties>
 </tile>
 <tile id="66">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="red ridge right"/>
  </properties>
 </tile>
 <tile id="67">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="red chimney"/>
  </properties>
 </tile>
 <tile id="68">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="thatch ridge left"/>
  </properties>
 </tile>
 <tile id="69">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="thatch ridge"/>
  </properties>
 </tile>
 <tile id="70">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="thatch ridge right"/>
  </properties>
 </tile>
 <tile id="71">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="thatch chimney"/>
  </properties>
 </tile>
 <tile id="72">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="red roof left"/>
  </properties>
 </tile>
 <tile id="73">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="red roof"/>
  </properties>
 </tile>
 <tile id="74">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="red roof right"/>
  </properties>
 </tile>
 <tile id="75">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="red dormer"/>
  </properties>
 </tile>
 <tile id="76">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="thatch roof left"/>
  </properties>
 </tile>
 <tile id="77">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="thatch roof"/>
  </properties>
 </tile>
 <tile id="78">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="thatch roof right"/>
  </properties>
 </tile>
 <tile id="79">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="thatch dormer"/>
  </properties>
 </tile>
 <tile id="80">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="red eave left"/>
  </properties>
 </tile>
 <tile id="81">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="red eave"/>
  </properties>
 </tile>
 <tile id="82">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="red eave right"/>
  </properties>
 </tile>
 <tile id="83">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="shop sign"/>
  </properties>
 </tile>
 <tile id="84">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="thatch eave left"/>
  </properties>
 </tile>
 <tile id="85">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="thatch eave"/>
  </properties>
 </tile>
 <tile id="86">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="thatch eave right"/>
  </properties>
 </tile>
 <tile id="87">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="inn sign"/>
  </properties>
 </tile>
 <tile id="88">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="tree crown"/>
  </properties>
 </tile>
 <tile id="89">
  <properties>
   <property name="name" value="tree base"/>
  </properties>
 </tile>
 <tile id="90">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="big tree tl"/>
  </properties>
 </tile>
 <tile id="91">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="big tree tr"/>
  </properties>
 </tile>
 <tile id="92">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="big tree ml"/>
  </properties>
 </tile>
 <tile id="93">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="big tree mr"/>
  </properties>
 </tile>
 <tile id="94">
  <properties>
   <property name="name" value="big tree base l"/>
  </properties>
 </tile>
 <tile id="95">
  <properties>
   <property name="name" value="big tree base r"/>
  </properties>
 </tile>
 <tile id="96">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="canopy"/>
  </properties>
 </tile>
 <tile id="97">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="canopy top"/>
  </properties>
 </tile>
 <tile id="98">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="canopy left"/>
  </properties>
 </tile>
 <tile id="99">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="canopy right"/>
  </properties>
 </tile>
 <tile id="100">
  <properties>
   <property name="name" value="forest edge"/>
  </properties>
 </tile>
 <tile id="101">
  <properties>
   <property name="name" value="forest floor"/>
  </properties>
 </tile>
 <tile id="102">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="pine crown"/>
  </properties>
 </tile>
 <tile id="103">
  <properties>
   <property name="name" value="pine base"/>
  </properties>
 </tile>
 <tile id="104">
  <properties>
   <property name="name" value="bush"/>
  </properties>
 </tile>
 <tile id="105">
  <properties>
   <property name="name" value="berry bush"/>
  </properties>
 </tile>
 <tile id="106">
  <properties>
   <property name="name" value="red flower bed"/>
  </properties>
 </tile>
 <tile id="107">
  <properties>
   <property name="name" value="blue yellow flower bed"/>
  </properties>
 </tile>
 <tile id="108">
  <properties>
   <property name="name" value="small rocks"/>
  </properties>
 </tile>
 <tile id="109">
  <properties>
   <property name="name" value="boulder"/>
  </properties>
 </tile>
 <tile id="110">
  <properties>
   <property name="name" value="tree stump"/>
  </properties>
 </tile>
 <tile id="111">
  <properties>
   <property name="name" value="hay bale"/>
  </properties>
 </tile>
 <tile id="112">
  <properties>
   <property name="name" value="fence"/>
  </properties>
 </tile>
 <tile id="113">
  <properties>
   <property name="name" value="fence left end"/>
  </properties>
 </tile>
 <tile id="114">
  <properties>
   <property name="name" value="fence right end"/>
  </properties>
 </tile>
 <tile id="115">
  <properties>
   <property name="name" value="fence north south"/>
  </properties>
 </tile>
 <tile id="116">
  <properties>
   <property name="name" value="fence post"/>
  </properties>
 </tile>
 <tile id="117">
  <properties>
   <property name="name" value="open gate"/>
  </properties>
 </tile>
 <tile id="118">
  <properties>
   <property name="name" value="low stone wall"/>
  </properties>
 </tile>
 <tile id="119">
  <properties>
   <property name="name" value="hedge"/>
  </properties>
 </tile>
 <tile id="120">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="well roof"/>
  </properties>
 </tile>
 <tile id="121">
  <properties>
   <property name="name" value="well"/>
  </properties>
 </tile>
 <tile id="122">
  <properties>
   <property name="name" value="signpost"/>
  </properties>
 </tile>
 <tile id="123">
  <properties>
   <property name="name" value="barrel"/>
  </properties>
 </tile>
 <tile id="124">
  <properties>
   <property name="name" value="crate"/>
  </properties>
 </tile>
 <tile id="125">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="lamp top"/>
  </properties>
 </tile>
 <tile id="126">
  <properties>
   <property name="name" value="lamp post"/>
  </properties>
 </tile>
 <tile id="127">
  <properties>
   <property name="name" value="sacks"/>
  </properties>
 </tile>
 <tile id="128">
  <properties>
   <property name="name" value="bridge east west"/>
  </properties>
 </tile>
 <tile id="129">
  <properties>
   <property name="name" value="bridge north south"/>
  </properties>
 </tile>
 <tile id="130">
  <properties>
   <property name="name" value="planks"/>
  </properties>
 </tile>
 <tile id="131">
  <properties>
   <property name="name" value="stone stairs"/>
  </properties>
 </tile>
 <tile id="132">
  <properties>
   <property name="name" value="retaining wall"/>
  </properties>
 </tile>
 <tile id="133">
  <properties>
   <property name="name" value="retaining wall left"/>
  </properties>
 </tile>
 <tile id="134">
  <properties>
   <property name="name" value="retaining wall right"/>
  </properties>
 </tile>
 <tile id="135">
  <properties>
   <property name="name" value="wooden steps"/>
  </properties>
 </tile>
 <tile id="136">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="awning left"/>
  </properties>
 </tile>
 <tile id="137">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="awning right"/>
  </properties>
 </tile>
 <tile id="138">
  <properties>
   <property name="name" value="counter left"/>
  </properties>
 </tile>
 <tile id="139">
  <properties>
   <property name="name" value="counter right"/>
  </properties>
 </tile>
 <tile id="140">
  <properties>
   <property name="name" value="bench"/>
  </properties>
 </tile>
 <tile id="141">
  <properties>
   <property name="name" value="hand cart"/>
  </properties>
 </tile>
 <tile id="142">
  <properties>
   <property name="upper" type="bool" value="true"/>
   <property name="name" value="statue top"/>
  </properties>
 </tile>
 <tile id="143">
  <properties>
   <property name="name" value="statue base"/>
  </properties>
 </tile>
 <tile id="144">
  <properties>
   <property name="name" value="sand grass n"/>
  </properties>
 </tile>
 <tile id="145">
  <properties>
   <property name="name" value="sand grass s"/>
  </properties>
 </tile>
 <tile id="146">
  <properties>
   <property name="name" value="sand grass w"/>
  </properties>
 </tile>
 <tile id="147">
  <properties>
   <property name="name" value="sand grass e"/>
  </properties>
 </tile>
 <tile id="148">
  <properties>
   <property name="name" value="sand outer nw"/>
  </properties>
 </tile>
 <tile id="149">
  <properties>
   <property name="name" value="sand outer ne"/>
  </properties>
 </tile>
 <tile id="150">
  <properties>
   <property name="name" value="sand outer sw"/>
  </properties>
 </tile>
 <tile id="151">
  <properties>
   <property name="name" value="sand outer se"/>
  </properties>
 </tile>
 <tile id="152">
  <properties>
   <property name="name" value="sand inner nw"/>
  </properties>
 </tile>
 <tile id="153">
  <properties>
   <property name="name" value="sand inner ne"/>
  </properties>
 </tile>
 <tile id="154">
  <properties>
   <property name="name" value="sand inner sw"/>
  </properties>
 </tile>
 <tile id="155">
  <properties>
   <property name="name" value="sand inner se"/>
  </properties>
 </tile>
 <tile id="156">
  <properties>
   <property name="name" value="lever off"/>
  </properties>
 </tile>
 <tile id="157">
  <properties>
   <property name="name" value="lever on"/>
  </properties>
 </tile>
 <tile id="248">
  <properties>
   <property name="name" value="trail sand"/>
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
